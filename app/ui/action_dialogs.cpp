/*
 * Shows one modal card with a cancel and a submit button and turns whatever ends it into an answer
 * for the coroutine that asked. _openActionDialog() builds a State, which the dialog owns and
 * which the buttons, the backdrop and the close function reach through weak pointers. Taps and
 * Enter go through cancelNow() and submitNow(); Escape, replacement and destruction go through
 * dismissed(). The closed flag in State keeps a dialog that has ended from answering again.
 * askName() and confirmAction() put a SharedResult behind the callbacks and await it, and
 * confirmSignOut() builds on confirmAction().
 */
#include "ui/action_dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <cmath>

#include "core/shared_result.h"
#include "l10n/app_localizations.h"
#include "music/source.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/name_field.h"
#include "ui/overlay_host.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_overlay_tokens.h"

namespace common {

// What the close, cancel-now and submit-now functions of one dialog share.
struct ActionDialog::State {
    // Not an owner: the dialog owns State, and this pointer turns null when the dialog is
    // destroyed.
    QPointer<ActionDialog> entry;
    // Set once and never reset. Each function below tests it first, so whatever comes after the
    // end of the dialog does nothing.
    bool closed = false;
    std::function<void()> onCancel;
    std::function<void()> onSubmit;
    QPointer<BoolNotifier> canSubmit;
    // Kept apart from canSubmit because a null pointer there has two meanings: no condition was
    // given, or its notifier has been destroyed. submitNow() allows the first and refuses the
    // second.
    bool hasCanSubmit = false;

    void close();
    void cancelNow();
    void submitNow();
    // Closed from outside (replaced, Escape, the window went): answers as
    // cancelled unless the dialog was closed already.
    void dismissed(bool later);
};

namespace {

using theme::Ts;

constexpr double kTitleGap = 20;
constexpr double kMessageGap = 10;
constexpr double kContentGap = 24;
constexpr double kButtonsGap = 32;
constexpr double kButtonSpacing = 8;

theme::Tx titleText(const QString& title)
{
    return theme::tx(title, 20, Ts().w(700), theme::TxOptions(std::nullopt, Qt::AlignHCenter));
}

theme::Tx messageText(const QString& message)
{
    return theme::tx(message, 14, Ts().w(500).c(theme::action_dialog::message).h(22.0 / 14.0),
                     theme::TxOptions(std::nullopt, Qt::AlignHCenter));
}

// The card: disc with the icon, title, message, content and the button row.
// Painted here except for the content and the buttons.
class Card : public QWidget {
public:
    Card(QString icon, QString title, std::optional<QString> message, bool danger, QWidget* parent)
        : QWidget(parent),
          icon_(std::move(icon)),
          title_(std::move(title)),
          message_(std::move(message)),
          danger_(danger)
    {
        setFixedWidth(ActionDialog::kWidth);
    }

    // Makes the content and both buttons children of the card. Must run before layoutParts(),
    // which uses the buttons without a null check; the content may be null.
    void setParts(QWidget* content, Btn* cancel, Btn* submit)
    {
        content_ = content;
        cancel_ = cancel;
        submit_ = submit;
        if (content_) content_->setParent(this);
        cancel_->setParent(this);
        submit_->setParent(this);
    }
    QWidget* content() const { return content_; }

    // 400 less an inset of 32 on both sides leaves 336.
    double innerWidth() const { return ActionDialog::kWidth - 2 * ActionDialog::kInset; }

    double titleTop() const { return ActionDialog::kInset + ActionDialog::kDisc + kTitleGap; }
    // Rounded up to whole pixels. As the gaps are whole numbers too, the rows below start on whole
    // pixels and the int conversions in layoutParts() cut nothing off their tops.
    double titleHeight() const { return std::ceil(titleText(title_).sizeFor(innerWidth()).height()); }
    double messageTop() const { return titleTop() + titleHeight() + kMessageGap; }
    double messageHeight() const
    {
        return message_ ? std::ceil(messageText(*message_).sizeFor(innerWidth()).height()) : 0;
    }
    double contentTop() const
    {
        const double top = message_ ? messageTop() + messageHeight() : titleTop() + titleHeight();
        return top + kContentGap;
    }
    // Content whose height depends on its width is measured at the inner width it will get; other
    // content gives its size hint.
    int contentHeight() const
    {
        if (!content_) return 0;
        return content_->hasHeightForWidth() ? content_->heightForWidth(int(innerWidth()))
                                             : content_->sizeHint().height();
    }
    // A missing part takes its gap with it. With a title 28 high and neither message nor content,
    // the buttons start at 32 + 64 + 20 + 28 + 32 = 176.
    double buttonsTop() const
    {
        const double above = content_ ? contentTop() + contentHeight()
                                      : (message_ ? messageTop() + messageHeight() : titleTop() + titleHeight());
        return above + kButtonsGap;
    }
    int naturalHeight() const
    {
        return int(std::ceil(buttonsTop() + buttons::dims(BtnSize::l).height + ActionDialog::kInset));
    }

    void layoutParts()
    {
        const int inset = ActionDialog::kInset;
        if (content_) content_->setGeometry(inset, int(contentTop()), int(innerWidth()), contentHeight());
        // Two equal halves around the spacing: (336 - 8) / 2 = 164, so submit starts at 32 + 164 +
        // 8 = 204 and ends at 368, which leaves the inset of 32 on the right.
        const double half = (innerWidth() - kButtonSpacing) / 2;
        const int top = int(buttonsTop());
        const int height = int(buttons::dims(BtnSize::l).height);
        cancel_->setGeometry(inset, top, int(half), height);
        submit_->setGeometry(int(inset + half + kButtonSpacing), top, int(std::ceil(half)), height);
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutParts(); }
    void paintEvent(QPaintEvent*) override
    {
        if (width() < 1 || height() < 1) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        theme::squircle(theme::action_dialog::radius)
            .fill(theme::action_dialog::fill)
            .outline(theme::Side(theme::action_dialog::outline))
            .paint(painter, QRectF(rect()));
        // Centred across the card: (400 - 64) / 2 = 168 from the left.
        const QRectF disc((width() - ActionDialog::kDisc) / 2, ActionDialog::kInset, ActionDialog::kDisc,
                          ActionDialog::kDisc);
        painter.setPen(Qt::NoPen);
        painter.setBrush(danger_ ? theme::action_dialog::dangerDisc : theme::action_dialog::disc);
        painter.drawEllipse(disc);
        Ico(icon_, ActionDialog::kIcon).paintCentered(painter, disc);
        const double inset = ActionDialog::kInset;
        titleText(title_).paint(painter, QRectF(inset, titleTop(), innerWidth(), titleHeight()));
        if (message_) messageText(*message_).paint(painter, QRectF(inset, messageTop(), innerWidth(), messageHeight()));
    }

private:
    QString icon_;
    QString title_;
    std::optional<QString> message_;
    bool danger_;
    QWidget* content_ = nullptr;
    Btn* cancel_ = nullptr;
    Btn* submit_ = nullptr;
};

}  // namespace

// The flag is set before the widget is told to close, so a dismissed() call that follows from the
// closing or the destructor finds it set and reports no cancel.
void ActionDialog::State::close()
{
    if (closed) return;
    closed = true;
    if (entry) entry->close();
}

// Answers first, then closes. The callback may close the dialog itself, as the one of askName()
// does; the close() here then returns at once.
void ActionDialog::State::cancelNow()
{
    if (closed) return;
    if (onCancel) onCancel();
    close();
}

// Unlike cancelNow() this leaves the dialog open, so onSubmit has to call the close function. The
// condition is tested here as well as on the button, because Enter gets here without passing
// through the button.
void ActionDialog::State::submitNow()
{
    if (closed) return;
    if (hasCanSubmit && !(canSubmit && canSubmit->value())) return;
    if (onSubmit) onSubmit();
}

// The widget is already on its way out, so this only marks the state and answers. The flag is set
// before onCancel runs, which turns a close call from inside it into a no-op. The timer gets its
// own copy of onCancel, so the later answer arrives even when State is gone by then.
void ActionDialog::State::dismissed(bool later)
{
    if (closed) return;
    closed = true;
    if (!onCancel) return;
    if (later)
        QTimer::singleShot(0, qApp, onCancel);
    else
        onCancel();
}

ActionDialog::ActionDialog(std::shared_ptr<State> state, const QString& actionLabel, const QString& cancelLabel,
                           const QString& icon, const QString& title, const ActionDialogExtras& extras)
    : ModalLayer(OverlayHost::Kind::action, {theme::action_dialog::barrier, theme::action_dialog::radius,
                                             theme::action_dialog::shadows, theme::action_dialog::entranceMs}),
      state_(std::move(state))
{
    setObjectName(QStringLiteral("action_dialog"));
    setAccessibleName(title);
    auto* card = new Card(icon, title, extras.message, extras.danger, this);
    card_ = card;
    cancel_ = new Btn(cancelLabel, BtnSize::l, BtnKind::secondary);
    cancel_->setExpand(true);
    std::weak_ptr<State> weak = state_;
    // The locked pointer holds State for the whole call, even if the callback brings the dialog
    // down.
    cancel_->setOnTap([weak] {
        if (auto s = weak.lock()) s->cancelNow();
    });
    submit_ = new Btn(actionLabel, BtnSize::l, extras.danger ? BtnKind::danger : BtnKind::primary);
    submit_->setExpand(true);
    submit_->setOnTap([weak] {
        if (auto s = weak.lock()) s->submitNow();
    });
    if (extras.canSubmit) {
        // The starting value is set by hand, since the connection brings only later changes. With
        // the button as its context, the connection ends when the button does.
        submit_->setEnabled(extras.canSubmit->value());
        connect(extras.canSubmit, &BoolNotifier::changed, submit_,
                [button = submit_](bool v) { button->setEnabled(v); });
    }
    card->setParts(extras.content, cancel_, submit_);
    // Measured once, after the parts are in. Content that grows later does not make the card
    // taller, so it needs its final height by now.
    card->setFixedHeight(card->naturalHeight());
    // Qt holds back the resize event of a hidden widget until it is shown, so the parts are placed
    // here directly.
    card->layoutParts();
    setCard(card_);
    setOnBarrierTap([weak] {
        if (auto s = weak.lock()) s->cancelNow();
    });
}

ActionDialog::~ActionDialog()
{
    // Gone without being closed (its window went): the caller still gets an
    // answer, on the next turn of the event loop, or now once no loop runs any
    // more (the program is ending), when a next turn would never come.
    if (state_) state_->dismissed(QThread::currentThread()->loopLevel() > 0);
}

// The cast holds because the constructor sets card_ to a Card and nothing reassigns it.
QWidget* ActionDialog::content() const { return static_cast<Card*>(card_)->content(); }

QRect ActionDialog::cardGeometry() const { return card_->geometry(); }

// Centres the card but never puts its top above the window: a card 256 high in a window 200 high
// would start at -28 and is moved to 0.
void ActionDialog::layoutCard()
{
    card_->move((width() - card_->width()) / 2, std::max(0, (height() - card_->height()) / 2));
}

void ActionDialog::resizeEvent(QResizeEvent*) { layoutCard(); }

void ActionDialog::replaced()
{
    // Its caller hears "cancelled" on the next turn.
    if (state_) state_->dismissed(true);
}

// Only a plain Enter submits. The keypad's Enter carries KeypadModifier, so that bit is masked out
// first; with Shift or Ctrl held the key gets the default handling. A plain Enter is accepted even
// when submitNow() refuses it, so it travels no further.
void ActionDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && held == Qt::NoModifier) {
        event->accept();
        if (state_) state_->submitNow();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Relies on a layer of Kind::action being an ActionDialog; a null result passes through the cast
// unchanged.
ActionDialog* openActionDialog()
{
    return static_cast<ActionDialog*>(ModalLayer::openLayer(OverlayHost::Kind::action));
}

void _openActionDialog(QWidget* context, const QString& actionLabel,
                       const std::function<void(CloseDialog close)>& registerClose, const QString& icon,
                       std::function<void()> onCancel, std::function<void()> onSubmit, const QString& title,
                       ActionDialogExtras extras)
{
    const QString cancelLabel = AppLocalizations::of(context).actionCancel();
    auto state = std::make_shared<ActionDialog::State>();
    state->onCancel = std::move(onCancel);
    state->onSubmit = std::move(onSubmit);
    state->canSubmit = extras.canSubmit;
    state->hasCanSubmit = bool(extras.canSubmit);
    // Weak, because the callbacks inside State may hold the close function, as those of askName()
    // do. A strong capture would close that circle and State would never be freed.
    std::weak_ptr<ActionDialog::State> weak = state;
    if (registerClose)
        registerClose([weak] {
            if (auto s = weak.lock()) s->close();
        });

    // The dialog takes the lasting reference to State; the local one ends with this function.
    auto* entry = new ActionDialog(state, actionLabel, cancelLabel, icon, title, extras);
    state->entry = entry;
    OverlayHost::Options options;
    options.focus = true;
    options.escape = true;
    // Escape (the overlay removes the topmost entry) cancels.
    options.onClosed = [weak] {
        if (auto s = weak.lock()) s->dismissed(false);
    };
    // The open one goes at once; its caller hears "cancelled" on the next turn.
    entry->showIn(context, std::move(options));
}

QCoro::Task<std::optional<QString>> askName(QWidget* context, QString actionLabel, QString placeholder, QString title)
{
    auto answer = std::make_shared<cache::SharedResult<std::optional<QString>>>();
    // A shared box, empty at first: the callbacks below are built before _openActionDialog() hands
    // over the close function, and they look into the box only when they run.
    auto close = std::make_shared<CloseDialog>();
    auto* field = new NameField(placeholder, kMaxNameLength);
    QPointer<NameField> input(field);
    // The one way out for submit and cancel. On Escape or replacement State is already marked
    // closed, so the close call does nothing and only the answer counts.
    const auto finish = [answer, close](std::optional<QString> value) {
        answer->resolve(std::move(value));
        if (*close) (*close)();
    };
    // Submitting from the field bypasses State::submitNow(), so the condition is tested here
    // again.
    field->setOnSubmitted([finish, input](const QString& trimmed) {
        if (input && input->canSubmit()->value()) finish(trimmed);
    });
    ActionDialogExtras extras;
    extras.canSubmit = field->canSubmit();
    extras.content = field;
    _openActionDialog(
        context, actionLabel, [close](CloseDialog c) { *close = std::move(c); }, QStringLiteral("music"),
        [finish] { finish(std::nullopt); },
        [finish, input] {
            // The field's raw text is trimmed here, so "  Road trip " answers "Road trip".
            if (input) finish(input->text().trimmed());
        },
        title, extras);
    // The dialog took the focus as it showed; the input takes it from there.
    QTimer::singleShot(0, field, [input] {
        if (input) input->focusInput();
    });
    // The coroutine holds its own reference to the answer, which therefore outlives the dialog.
    co_return co_await cache::awaitShared(answer);
}

// The cancel callback only resolves, since cancelNow() does the closing. The submit callback must
// also close, because submitNow() does not.
QCoro::Task<bool> confirmAction(QWidget* context, QString actionLabel, QString icon, QString message, QString title)
{
    auto answer = std::make_shared<cache::SharedResult<bool>>();
    auto close = std::make_shared<CloseDialog>();
    ActionDialogExtras extras;
    extras.danger = true;
    extras.message = message;
    _openActionDialog(
        context, actionLabel, [close](CloseDialog c) { *close = std::move(c); }, icon,
        [answer] { answer->resolve(false); },
        [answer, close] {
            answer->resolve(true);
            if (*close) (*close)();
        },
        title, extras);
    co_return co_await cache::awaitShared(answer);
}

QCoro::Task<bool> confirmSignOut(QWidget* context, AppState& app, std::shared_ptr<Source> source)
{
    const AppLocalizations& l = AppLocalizations::of(context);
    // The local source gets a translated name; the others go by the name in their info.
    const QString name = source->id() == QLatin1String("local") ? l.sourceLocal() : source->info().name;
    // Both may be destroyed while the question is open, so they are watched and tested again after
    // the await. The source needs no such test: the shared pointer keeps it alive.
    QPointer<QWidget> page(context);
    QPointer<AppState> state(&app);
    const bool confirmed = co_await confirmAction(context, l.actionSignOut(), QStringLiteral("user"),
                                                  l.signOutConfirmMessage(), l.signOutConfirmTitle(name));
    // The page that asked may have gone meanwhile: then the answer stands alone.
    if (confirmed && page && state) co_await state->signOut(source);
    // True says that the user confirmed, even when the page was gone and no sign-out ran.
    co_return confirmed;
}

}  // namespace common

/*
 * Shows the state's pending sign-in prompt as a card over a dimming barrier. The state binding
 * calls refresh(), which compares the state's prompt with the copy held here, encodes a changed
 * code, lays out the card and shows or hides the layer. The layer paints the barrier and the
 * shadow; the card, a child widget, paints title, code and status by reading the layer's fields.
 * Cancelling goes through the state: the button and Escape call cancelSignIn(), and the layer goes
 * away when a refresh finds no prompt.
 */
#include "pages/sign_in/sign_in_prompt_layer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "l10n/app_localizations.h"
#include "pages/sign_in/theme_sign_in_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/dialog_card.h"
#include "ui/entrance_effect.h"
#include "ui/shadow_painter.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"
#include "ui/text.h"

namespace sign_in_look = theme::sign_in;

namespace {

using theme::Ts;

constexpr int kTitleButtonGap = 12;
// The card grows from this scale to its own size as it enters.
constexpr double kEntranceScale = 0.96;

theme::Tx titleText(const QString& title)
{
    return theme::tx(title, 20, Ts().w(700).f(theme::F::semi), theme::TxOptions(1, Qt::AlignLeft | Qt::AlignVCenter));
}

theme::Tx statusText(const QString& status)
{
    return theme::tx(status, 14, Ts().w(500).c(sign_in_look::status),
                     theme::TxOptions(SignInPromptLayer::kStatusLines, Qt::AlignHCenter));
}

// The status is measured and painted at this one width; if the two differed, its wrapped lines
// could outgrow the height kept for them.
int innerWidth() { return SignInPromptLayer::kCardWidth - dialog::kInsetLeft - dialog::kInsetRight; }

}  // namespace

// The card: painted by its layer's state, holding the close button.
class SignInCard : public QWidget {
public:
    explicit SignInCard(SignInPromptLayer* layer) : QWidget(layer), layer_(layer) {}

    int headerHeight() const
    {
        // Rounded up, so that a fractional line height does not cut the title's last pixel row.
        return std::max(int(std::ceil(titleText(layer_->title()).lineHeight())), layer_->close_->sizeHint().height());
    }
    int codeTop() const { return dialog::kInsetTop + headerHeight() + SignInPromptLayer::kCodeGap; }
    int codeBoxSide() const { return SignInPromptLayer::kCodeSide + 2 * SignInPromptLayer::kCodePadding; }
    // Stays true when the payload could not be encoded: the box keeps its place and paintCode()
    // writes the failure message into it.
    bool hasCode() const { return layer_->prompt_ && !layer_->prompt_->qr.isEmpty(); }
    QRect codeBox() const
    {
        if (!hasCode()) return {};
        // The box is 200 + 2 * 12 = 224 wide, so on the 380 wide card it starts at x = 78.
        return QRect((width() - codeBoxSide()) / 2, codeTop(), codeBoxSide(), codeBoxSide());
    }
    int statusTop() const
    {
        // Without a code the box and the gap above it both drop out, and the status moves up below
        // the header.
        const int above = hasCode() ? codeTop() + codeBoxSide() : dialog::kInsetTop + headerHeight();
        return above + SignInPromptLayer::kStatusGap;
    }
    int statusHeight() const { return int(std::ceil(statusText(layer_->status()).sizeFor(innerWidth()).height())); }
    // Built from the layer's prompt and constants, not from the card's current size, so
    // layoutCard() can ask for it before it sets the geometry.
    int naturalHeight() const { return statusTop() + statusHeight() + dialog::kInsetBottom; }

    void placeButton()
    {
        const QSize button = layer_->close_->sizeHint();
        layer_->close_->setGeometry(width() - dialog::kInsetRight - button.width(),
                                    dialog::kInsetTop + (headerHeight() - button.height()) / 2, button.width(),
                                    button.height());
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeButton(); }

    void paintEvent(QPaintEvent*) override
    {
        if (!layer_->prompt_ || width() < 1 || height() < 1) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        theme::squircle(sign_in_look::cardRadius)
            .fill(sign_in_look::card)
            .outline(theme::Side(sign_in_look::outline))
            .paint(painter, QRectF(rect()));
        // The title gives up the button's width and the gap, so a long one ends before the button
        // instead of running under it.
        const int buttonWidth = layer_->close_->sizeHint().width() + kTitleButtonGap;
        titleText(layer_->title())
            .paint(painter, QRectF(dialog::kInsetLeft, dialog::kInsetTop, std::max(1, innerWidth() - buttonWidth),
                                   headerHeight()));
        if (hasCode()) paintCode(painter);
        statusText(layer_->status())
            .paint(painter, QRectF(dialog::kInsetLeft, statusTop(), innerWidth(), statusHeight()));
    }

private:
    void paintCode(QPainter& painter)
    {
        const QRect box = codeBox();
        theme::squircle(sign_in_look::codeBoxRadius).fill(sign_in_look::codeBox).paint(painter, QRectF(box));
        const QRect place = box.adjusted(SignInPromptLayer::kCodePadding, SignInPromptLayer::kCodePadding,
                                         -SignInPromptLayer::kCodePadding, -SignInPromptLayer::kCodePadding);
        const std::optional<QrCode>& code = layer_->code_;
        if (!code) {
            theme::tx(AppLocalizations::of(this).signInQrFailed(), 14, Ts().w(500).c(sign_in_look::failedText),
                      theme::TxOptions(std::nullopt, Qt::AlignCenter))
                .paint(painter, QRectF(place));
            return;
        }
        // Whole pixels per module edge, so the modules meet without seams.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        const int n = code->size();
        // Both sides of a module come from the same rounding, so neighbours share an edge and the
        // code fills the place exactly. With 33 modules on 200 px, edge(8) is 48, edge(9) is 55
        // and edge(10) is 61: modules are 6 or 7 px wide.
        const auto edge = [&](int i) { return int(std::lround(double(i) * place.width() / n)); };
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (code->dark(x, y))
                    painter.fillRect(QRect(place.left() + edge(x), place.top() + edge(y), edge(x + 1) - edge(x),
                                           edge(y + 1) - edge(y)),
                                     sign_in_look::codeInk);
        painter.restore();
    }

    SignInPromptLayer* layer_;
};

SignInPromptLayer::SignInPromptLayer(AppState& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      card_(nullptr),
      close_(nullptr),
      v_(this, 0.0, [this] { applyEntrance(); }),
      binding_(nullptr)
{
    setObjectName(QStringLiteral("sign_in_prompt_layer"));
    setFocusPolicy(Qt::StrongFocus);
    auto* card = new SignInCard(this);
    card_ = card;
    card_->setObjectName(QStringLiteral("sign_in_card"));
    close_ = new IconBtn(QStringLiteral("close"), BtnSize::s, card_);
    close_->setObjectName(QStringLiteral("sign_in_close"));
    // Nothing is hidden here; the layer closes once the state has dropped the prompt and the
    // binding refreshes.
    close_->setOnTap([this] { app_.cancelSignIn(); });
    hide();
    binding_ = new StateBinding(this, app, StateArea::accounts, [this] { refresh(); });
    // Comes last because refresh() uses the card and the button, and it picks up a prompt that was
    // already pending.
    binding_->refreshNow();
}

QString SignInPromptLayer::title() const
{
    return prompt_ ? AppLocalizations::of(this).signInDialogTitle(prompt_->sourceName) : QString();
}

QString SignInPromptLayer::status() const
{
    if (!prompt_) return {};
    return prompt_->text.isEmpty() ? AppLocalizations::of(this).stateSigningIn() : prompt_->text;
}

QRect SignInPromptLayer::codeRect() const
{
    // The cast holds because the constructor, the one place that sets card_, stores a SignInCard
    // in it.
    const QRect box = static_cast<SignInCard*>(card_)->codeBox();
    if (box.isEmpty()) return {};
    return box.adjusted(kCodePadding, kCodePadding, -kCodePadding, -kCodePadding).translated(card_->pos());
}

void SignInPromptLayer::refresh()
{
    const std::optional<SignInPrompt>& next = app_.signInPrompt();
    // Set before the early return, so the text is looked up again even when the prompt is
    // unchanged.
    close_->setTooltip(AppLocalizations::of(this).actionCancel());
    if (next == prompt_) return;
    const bool wasShown = prompt_.has_value();
    // A prompt whose text alone changed keeps its encoded code. The result for an empty payload is
    // never painted, since hasCode() looks at the payload first.
    if (next && (!prompt_ || next->qr != prompt_->qr)) code_ = QrCode::encode(next->qr);
    if (!next) code_.reset();
    // Must precede layoutCard(): the card's height is worked out from prompt_, through the title,
    // the code and the status.
    prompt_ = next;
    layoutCard();
    card_->update();
    if (!prompt_) {
        // Read before hide(), because Qt moves the focus off a widget that is being hidden.
        QWidget* focused = window()->focusWidget();
        const bool hadFocus = focused && (focused == this || isAncestorOf(focused));
        hide();
        v_.set(0);
        // The keys go back to what had them before the prompt.
        if (hadFocus && focusOwner_ && focusOwner_->isVisible()) focusOwner_->setFocus(Qt::PopupFocusReason);
        return;
    }
    // Runs on the step from no prompt to a prompt. A later change of the pending prompt neither
    // replays the entrance nor overwrites the remembered focus owner.
    if (!wasShown) {
        // The card owns the effect, and Qt deletes the previous one when a new one is set.
        card_->setGraphicsEffect(new EntranceEffect(card_, kEntranceScale));
        v_.set(0);
        // Has to be read before setFocus(), or the layer would remember itself. The QPointer turns
        // null if that widget is destroyed meanwhile.
        focusOwner_ = window()->focusWidget();
        show();
        setFocus(Qt::OtherFocusReason);
        v_.animateTo(1.0, sign_in_look::entranceMs, motion::Curve::easeOutCubic());
    }
}

int SignInPromptLayer::cardHeight() const { return static_cast<SignInCard*>(card_)->naturalHeight(); }

void SignInPromptLayer::layoutCard()
{
    const int h = cardHeight();
    card_->setGeometry((width() - kCardWidth) / 2, (height() - h) / 2, kCardWidth, h);
    // Setting an unchanged size sends no resize event, yet the header's height may have changed
    // with the title, so the button is placed explicitly.
    static_cast<SignInCard*>(card_)->placeButton();
    update();
}

void SignInPromptLayer::applyEntrance()
{
    entrance::applyTo(card_, v_.value());
    // The shadow belongs to the layer and not to the card, so the layer has to repaint at every
    // step too.
    update();
}

void SignInPromptLayer::resizeEvent(QResizeEvent*) { layoutCard(); }

void SignInPromptLayer::paintEvent(QPaintEvent*)
{
    if (!prompt_) return;
    QPainter painter(this);
    painter.fillRect(rect(), sign_in_look::barrier);
    // The card's shadow grows and fades in with the card.
    const double v = v_.value();
    const QRectF card(card_->geometry());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(v);
    // Starts from the same scale that the card's effect was given, to keep shadow and card
    // together. Halfway, at 0.5, it is 0.96 + 0.04 * 0.5 = 0.98.
    const double scale = kEntranceScale + (1 - kEntranceScale) * v;
    // The two translations make the card's centre the fixed point of the scaling.
    painter.translate(card.center());
    painter.scale(scale, scale);
    painter.translate(-card.center());
    theme::drawShadow(painter, card, sign_in_look::cardRadius, sign_in_look::shadow);
}

void SignInPromptLayer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && prompt_) {
        event->accept();
        app_.cancelSignIn();
        return;
    }
    // The base class ignores the key, so Qt offers it to the parent widget.
    QWidget::keyPressEvent(event);
}

// The barrier takes every pointer event and does nothing with it.
void SignInPromptLayer::mousePressEvent(QMouseEvent* event) { event->accept(); }
void SignInPromptLayer::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void SignInPromptLayer::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void SignInPromptLayer::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void SignInPromptLayer::wheelEvent(QWheelEvent* event) { event->accept(); }

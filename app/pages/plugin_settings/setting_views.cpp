/*
 * Paints small settings widgets directly with QPainter and positions children by hand instead of
 * through a QLayout. The label, help and chip widgets report a height for a given width, and their
 * paint or resize handlers repeat the same arithmetic, so the two sides have to change together.
 * The link and the drop-down are tap targets whose size is fixed at construction. The account card
 * alone is bound to application state: a state change runs refresh(), which replaces its button
 * when the sign-in state differs, places it and asks for a repaint that fits the texts around it.
 */
#include "pages/plugin_settings/setting_views.h"

#include <QPainter>
#include <QPointer>
#include <cmath>

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "pages/common/theme_plugin_dialog_tokens.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"
#include "ui/action_dialogs.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"
#include "ui/text.h"

namespace plugin_settings {

namespace plugin_dialog_look = theme::plugin_dialog;
using theme::Ts;

namespace {

constexpr double kHelpGap = 2;

// Both measuring and painting of a label go through here, so a changed size or weight reaches
// heightForWidth(), sizeHint() and paintEvent() together.
theme::Tx labelText(const QString& text, ItemText::Kind kind)
{
    if (kind == ItemText::Kind::field) return theme::tx(text, 13, Ts().w(600).c(plugin_dialog_look::fieldLabel));
    return theme::tx(text, 14, Ts().w(600).c(plugin_dialog_look::title));
}

theme::Tx helpText(const QString& text)
{
    return theme::tx(text, 12, Ts().w(500).c(plugin_dialog_look::help).h(1.5), theme::TxOptions(3));
}

// Measures against a width no real text reaches, so nothing wraps, and rounds up because widget
// widths are whole pixels: a text of 83.2 px gets 84, where 83 would be too narrow for it.
double naturalWidth(const theme::Tx& text) { return std::ceil(text.sizeFor(100000).width()); }

// The parameters are taken by value because a coroutine keeps its own copies across suspension,
// while references could outlive what they point to. The QPointers turn null if the widget or the
// state is destroyed, and the shared pointer keeps the plug-in source alive until the question is
// answered. The bool the question returns is not used here.
QCoro::Task<void> askSignOut(QPointer<QWidget> context, QPointer<AppState> app,
                             std::shared_ptr<plugin::PluginSource> source)
{
    if (!context || !app) co_return;
    QCoro::Task<bool> asking = common::confirmSignOut(context, *app, source);
    co_await std::move(asking);
}

}  // namespace

// ---- ItemText, HelpText ------------------------------------------------------

ItemText::ItemText(QString label, QString help, Kind kind, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), help_(std::move(help)), kind_(kind)
{
    // The fixed vertical policy makes a layout take the hinted height as it is, and the
    // height-for-width flag makes it ask again whenever the width changes.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The label counts as one line whatever the width; only the help wraps. With a label line of 18 px
// and help wrapping to two lines of 18 px, the result is 18 + 2 + 36 = 56. Widths below 1 are
// measured as 1, and the sum is rounded up so the last line is not cut.
int ItemText::heightForWidth(int width) const
{
    double height = labelText(label_, kind_).lineHeight();
    if (!help_.isEmpty()) height += kHelpGap + helpText(help_).sizeFor(std::max(1, width)).height();
    return int(std::ceil(height));
}

QSize ItemText::sizeHint() const
{
    // A label alone is as wide as its text, so what follows it stands beside it.
    const int width = help_.isEmpty() ? int(naturalWidth(labelText(label_, kind_))) : 320;
    return {width, heightForWidth(width)};
}

void ItemText::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const theme::Tx label = labelText(label_, kind_);
    label.paint(painter, QRectF(0, 0, width(), label.lineHeight()));
    if (help_.isEmpty()) return;
    const double top = label.lineHeight() + kHelpGap;
    // The help starts at the same offset heightForWidth() counted: the label's line plus kHelpGap.
    // The minimum of 1 keeps the rectangle valid when the widget is given less height than it
    // asked for.
    helpText(help_).paint(painter, QRectF(0, top, width(), std::max(1.0, height() - top)));
}

HelpText::HelpText(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int HelpText::heightForWidth(int width) const
{
    return int(std::ceil(helpText(text_).sizeFor(std::max(1, width)).height()));
}

void HelpText::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    helpText(text_).paint(painter, QRectF(rect()));
}

// ---- GetLink -----------------------------------------------------------------

GetLink::GetLink(QString text, std::function<void()> onTap, QWidget* parent) : Tap(parent), text_(std::move(text))
{
    setOnTap(std::move(onTap));
    setAccessibleName(text_);
    // The size is taken once, which holds because text_ has no setter. Inside a constructor the
    // virtual call resolves to GetLink's own sizeHint(), and text_ is already initialized by then.
    setFixedSize(sizeHint());
}

QSize GetLink::sizeHint() const
{
    // No colour is set here because it does not affect the size; the font size and weight have to
    // match those in paintContent().
    const theme::Tx text = theme::tx(text_, 13, Ts().w(600));
    return {int(naturalWidth(text)), int(std::ceil(text.lineHeight()))};
}

void GetLink::paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool)
{
    theme::tx(text_, 13, Ts().w(600).c(hovered ? plugin_dialog_look::linkHover : theme::accent)).paint(painter, rect);
}

// ---- ChoiceButton ------------------------------------------------------------

ChoiceButton::ChoiceButton(QWidget* parent)
    : Tap(parent),
      fill_(this, {.rest = plugin_dialog_look::dropFill, .hover = plugin_dialog_look::dropHover},
            plugin_dialog_look::fieldMs)
{
    setFixedSize(sizeHint());
}

// Only a repaint is needed, since the button's size does not depend on its text.
void ChoiceButton::setText(const QString& text, bool placeholder)
{
    text_ = text;
    placeholder_ = placeholder;
    setAccessibleName(text);
    update();
}

// Passes the hover state to fill_, which paintContent() reads through value(). That is why
// paintContent() leaves its own hovered and pressed arguments unnamed.
void ChoiceButton::onStatesChanged()
{
    fill_.follow({.hovered = hovered()});
    update();
}

void ChoiceButton::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    constexpr double inset = 14;
    constexpr double chevron = 16;
    theme::squircle(plugin_dialog_look::dropRadius).fill(fill_.value()).paint(painter, rect);
    const theme::Tx text =
        theme::tx(text_, 14, Ts().w(600).c(placeholder_ ? plugin_dialog_look::placeholder : plugin_dialog_look::input));
    // Leaves room for the chevron, its inset and a gap of 8. In a rectangle 160 wide starting at
    // 0, the text runs from 14 to 160 - 14 - 16 - 8 = 122, so it has 108 px.
    const double right = rect.right() - inset - chevron - 8;
    text.paint(painter, QRectF(rect.left() + inset, rect.center().y() - text.lineHeight() / 2,
                               std::max(1.0, right - rect.left() - inset), text.lineHeight()));
    Ico(QStringLiteral("chevron-down"), chevron, plugin_dialog_look::fieldLabel)
        .paint(painter, QPointF(rect.right() - inset - chevron, rect.center().y() - chevron / 2));
}

// ---- ChipFlow ----------------------------------------------------------------

ChipFlow::ChipFlow(const QList<QWidget*>& chips, QWidget* parent) : QWidget(parent), chips_(chips)
{
    // Setting a new parent hides a widget in Qt, so each chip has to be shown again. The flow then
    // owns the chips as their parent.
    for (QWidget* chip : chips_) {
        chip->setParent(this);
        chip->show();
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// One routine serves measuring and placing, so the reported height cannot drift from the real
// layout. With width 200 and three chips of 90 x 30, the second starts at 98 and ends at 188,
// which fits; the third would start at 196 and end at 286, so it moves to y = 38 and the height is
// 38 + 30 = 68.
int ChipFlow::place(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int line = 0;
    for (QWidget* chip : chips_) {
        const QSize size = chip->sizeHint();
        // The x > 0 test keeps a chip wider than the whole flow on the line it starts, instead of
        // leaving an empty line above it. Such a chip keeps its hinted width and runs past the
        // edge.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += line + kGap;
            line = 0;
        }
        if (apply) chip->setGeometry(x, y, size.width(), size.height());
        x += size.width() + kGap;
        line = std::max(line, size.height());
    }
    return chips_.isEmpty() ? 0 : y + line;
}

int ChipFlow::heightForWidth(int width) const { return place(std::max(1, width), false); }

void ChipFlow::resizeEvent(QResizeEvent*) { place(std::max(1, width()), true); }

// ---- AccountCard -------------------------------------------------------------

AccountCard::AccountCard(AppState& app, std::shared_ptr<plugin::PluginSource> running, std::function<void()> close,
                         QWidget* parent)
    : QWidget(parent), app_(app), running_(std::move(running)), close_(std::move(close))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The name, status and button are still unset here, so the first refresh is asked for at once
    // rather than waiting for a state change.
    auto* binding = new StateBinding(this, app_, StateArea::accounts, [this] { refresh(); });
    binding->refreshNow();
}

void AccountCard::refresh()
{
    const AppLocalizations& l = AppLocalizations::of(this);
    const QString id = running_->id();
    const auto account = app_.accounts().constFind(id);
    const bool signedIn = account != app_.accounts().constEnd();
    const bool signingIn = app_.signingIn().contains(id);
    name_ = signedIn ? account->name : l.stateNotSignedIn();
    status_ = signedIn ? l.stateSignedIn() : l.pluginSignInSyncHint();
    // The button is rebuilt only when one of the two flags changes, so a mere name change keeps
    // the existing one. The last condition covers the first call: both flags start as false, and a
    // signed-out card would otherwise see no difference and get no button.
    if (signedIn != signedIn_ || signingIn != signingIn_ || (!button_ && !signingIn)) {
        signedIn_ = signedIn;
        signingIn_ = signingIn;
        delete button_;
        // While signing in, the pointer stays null; button(), placeButton() and paintEvent() all
        // rely on that.
        button_ = nullptr;
        if (!signingIn) {
            button_ = new Btn(signedIn ? l.actionSignOut() : l.actionSignIn(), BtnSize::s, BtnKind::secondary, this);
            AppState* app = &app_;
            const std::shared_ptr<plugin::PluginSource> source = running_;
            if (signedIn) {
                button_->setOnTap([this, app, source] {
                    async::start(askSignOut(QPointer<QWidget>(this), QPointer<AppState>(app), source),
                                 QStringLiteral("[plugin settings]"));
                });
            } else {
                const std::function<void()> close = close_;
                button_->setOnTap([close, app, source] {
                    // The dialog goes first; the sign-in layer shows the progress.
                    if (close) close();
                    async::start(app->signIn(source), QStringLiteral("[plugin settings]"));
                });
            }
            button_->show();
        }
        placeButton();
    }
    update();
}

void AccountCard::resizeEvent(QResizeEvent*) { placeButton(); }

// Needed after a new button is made as well as on resize, because paintEvent() reads the button's
// geometry to find where the texts must end. The 14 px margin matches the inset used there.
void AccountCard::placeButton()
{
    if (!button_) return;
    const QSize size = button_->sizeHint();
    button_->setGeometry(width() - 14 - size.width(), (height() - size.height()) / 2, size.width(), size.height());
}

void AccountCard::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr double inset = 14;
    theme::squircle(plugin_dialog_look::accountRadius)
        .fill(plugin_dialog_look::accountFill)
        .paint(painter, QRectF(rect()));
    const QRectF avatar(inset, (height() - kAvatar) / 2.0, kAvatar, kAvatar);
    theme::squircle(kAvatar / 2.0).fill(plugin_dialog_look::avatarFill).paint(painter, avatar);
    Ico(QStringLiteral("user"), 18, plugin_dialog_look::avatarIcon).paintCentered(painter, avatar);
    // The avatar spans 14 to 50, so the texts begin at 62. Their right edge is 12 px before the
    // button or the signing-in text, or the card's inset when there is neither.
    const double left = avatar.right() + 12;
    double right = width() - inset;
    if (button_)
        right = button_->geometry().left() - 12;
    else if (signingIn_) {
        const theme::Tx signing = theme::tx(AppLocalizations::of(this).stateSigningInShort(), 13,
                                            Ts().w(600).c(plugin_dialog_look::accountHint));
        const double w = naturalWidth(signing);
        signing.paint(painter,
                      QRectF(width() - inset - w, (height() - signing.lineHeight()) / 2, w, signing.lineHeight()));
        right = width() - inset - w - 12;
    }
    const theme::Tx name = theme::tx(name_, 15, Ts().w(700).c(plugin_dialog_look::accountName));
    // The hint wraps where a language's words run long.
    const theme::Tx status = theme::tx(status_, 12, Ts().w(500).c(plugin_dialog_look::accountHint), {kStatusLines});
    const double w = std::max(1.0, right - left);
    // The status is measured at the width it is painted with, then name, 2 px gap and status are
    // centred as one block, so a status of two lines moves the name up.
    const double statusHeight = status.sizeFor(w).height();
    const double top = (height() - name.lineHeight() - 2 - statusHeight) / 2;
    name.paint(painter, QRectF(left, top, w, name.lineHeight()));
    status.paint(painter, QRectF(left, top + name.lineHeight() + 2, w, statusHeight));
}

}  // namespace plugin_settings

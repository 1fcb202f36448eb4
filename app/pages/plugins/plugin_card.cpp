/*
 * Lays out and paints a plug-in's card from one PluginCardContent value. setContent updates the
 * child buttons and badges, stores the content and then places the children; painting reads the
 * stored content together with the title rectangle and button positions left by that layout. The
 * card is a head with icon, title and badges, then optional description and error text, then a bar
 * with the status at the left and buttons at the right. Height, layout and painting share the same
 * helpers and gaps and have to change together.
 */
#include "pages/plugins/plugin_card.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/plugins/theme_plugin_card_tokens.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/menu_below.h"
#include "ui/squircle.h"
#include "ui/tag_badge.h"
#include "ui/text.h"

namespace plugin_ui {

namespace plugin_card_look = theme::plugin_card;
using theme::Ts;

namespace {

theme::Tx titleText(const QString& text, bool dimmed)
{
    return theme::tx(text, 16,
                     Ts().w(700).f(theme::F::semi).c(dimmed ? plugin_card_look::dimmedTitle : plugin_card_look::title));
}

theme::Tx cardSubtitleText(const QString& text)
{
    return theme::tx(text, 13, Ts().w(500).c(plugin_card_look::subtitle));
}

theme::Tx descriptionText(const QString& text)
{
    return theme::tx(text, 13, Ts().w(500).c(plugin_card_look::description).h(1.45),
                     theme::TxOptions(PluginCard::kDescriptionLines));
}

theme::Tx errorText(const QString& text)
{
    return theme::tx(text, 12, Ts().w(500).c(plugin_card_look::error).h(1.45),
                     theme::TxOptions(PluginCard::kErrorLines));
}

theme::Tx statusText(const QString& text, const QColor& color) { return theme::tx(text, 13, Ts().w(600).c(color)); }

// The huge width keeps the text on one line, so this is the room it would like to have; rounding
// up avoids cutting it by a fraction of a pixel.
double cardNaturalWidth(const theme::Tx& text) { return std::ceil(text.sizeFor(100000).width()); }

// The card's width when none is given yet.
constexpr int kCardDefaultWidth = 508;

}  // namespace

PluginCard::PluginCard(QWidget* icon, QWidget* parent)
    : QWidget(parent),
      icon_(icon),
      settings_(new Btn(QString(), BtnSize::s, BtnKind::secondary, this)),
      more_(new IconBtn(QStringLiteral("more"), BtnSize::s, this))
{
    // The card becomes the icon's Qt parent and so deletes it. Changing the parent hides a widget,
    // which is why it is shown again right after.
    icon_->setParent(this);
    icon_->show();
    settings_->setIcon(QStringLiteral("gear"));
    // Stays hidden until setContent brings a settings callback.
    settings_->hide();
    more_->setOnTap([this] { openMenu(); });
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PluginCard::setContent(PluginCardContent content)
{
    const AppLocalizations& l = l10n::L();
    // Compares with the content still stored from the last call, so content_ may not be replaced
    // before this point. Equal badges keep their widgets; the count also catches a list of views
    // that does not match.
    if (content.badges != content_.badges || badges_.size() != content.badges.size()) {
        qDeleteAll(badges_);
        badges_.clear();
        for (const CardBadge& badge : content.badges) {
            auto* view = new UiBadge(badge.text, badge.accent, this);
            view->show();
            badges_ << view;
        }
    }
    // Buttons of the same labels stay (their hover with them); only their actions change.
    QStringList oldLabels;
    // The labels are compared as an ordered list, so swapping two actions rebuilds the buttons
    // just as a new label does.
    for (const Btn* button : actions_) oldLabels << button->label();
    QStringList newLabels;
    for (const CardAction& action : content.actions) newLabels << action.label;
    if (oldLabels != newLabels) {
        qDeleteAll(actions_);
        actions_.clear();
        for (const CardAction& action : content.actions) {
            auto* button = new Btn(action.label, BtnSize::s, BtnKind::secondary, this);
            button->show();
            actions_ << button;
        }
    }
    // Runs whether or not the buttons were rebuilt. Both lists have the same length and order by
    // now, so the index pairs each button with its action, and a kept button does not go on
    // calling the old callback.
    for (int i = 0; i < actions_.size(); ++i) actions_[i]->setOnTap(content.actions[i].onTap);

    settings_->setLabel(l.navSettings());
    settings_->setOnTap(content.onSettings);
    settings_->setVisible(bool(content.onSettings));
    more_->setTooltip(l.actionMore());

    // Moved only after the last read of content above; the layout below works from content_ and
    // would otherwise place the children for the old text.
    content_ = std::move(content);
    updateGeometry();
    layoutChildren();
}

Btn* PluginCard::settingsButton() const { return content_.onSettings ? settings_ : nullptr; }

void PluginCard::openMenu()
{
    // The menu is built anew at each opening, so its entries can reflect the state of that moment.
    if (!content_.menu) return;
    common::menuBelow(more_, content_.menu());
}

double PluginCard::textLeft() const { return kInset + kIcon + kIconGap; }

double PluginCard::textWidth(int width) const { return std::max(1.0, width - kInset - textLeft()); }

// The taller of the icon and the two text lines, so neither can overlap the description. Passing
// false for dimmed is fine for measuring, as that flag changes just the colour.
double PluginCard::headHeight() const
{
    const double lines =
        titleText(content_.title, false).lineHeight() + kLineGap + cardSubtitleText(content_.subtitle).lineHeight();
    return std::max<double>(kIcon, lines);
}

// Description and error bring their gap only when present. The single 1 is the divider line above
// the bar. The pieces follow the order in paintEvent, and the total is rounded up so the last line
// is not cut.
int PluginCard::heightForWidth(int width) const
{
    const double text = std::max(1, width - 2 * kInset);
    double height = kInset + headHeight();
    if (!content_.description.isEmpty())
        height += kDescriptionGap + descriptionText(content_.description).sizeFor(text).height();
    if (content_.error) height += kErrorGap + errorText(*content_.error).sizeFor(text).height();
    height += kInset + 1 + kBarHeight;
    return int(std::ceil(height));
}

QSize PluginCard::sizeHint() const { return {kCardDefaultWidth, heightForWidth(kCardDefaultWidth)}; }

// The minimum height is taken at the default width, since at a width of 1 the wrapped text would
// ask for far more than is useful.
QSize PluginCard::minimumSizeHint() const { return {1, heightForWidth(kCardDefaultWidth)}; }

// Counted from the bottom edge, so the bar stays there and spare height falls between the text and
// the divider.
double PluginCard::dividerY() const { return std::max(0, height() - kBarHeight - 1); }

// The room left for the status, from its icon to the leftmost button. It reads the buttons'
// geometry, so it is right only after layoutChildren has run for the current size and content.
QRectF PluginCard::statusRect() const
{
    double right = width() - kBarInset;
    // Uses isHidden rather than isVisible: a button not hidden itself still counts as invisible
    // while the card has not been shown, and its place would be ignored.
    for (const QWidget* button : {static_cast<const QWidget*>(more_), static_cast<const QWidget*>(settings_)})
        if (!button->isHidden()) right = std::min<double>(right, button->geometry().left());
    for (const Btn* button : actions_) right = std::min<double>(right, button->geometry().left());
    const double left = kBarInset + kStatusIcon + kStatusGap;
    return {left, dividerY() + 1, std::max(1.0, right - kButtonGap - left), double(kBarHeight)};
}

QColor PluginCard::statusColor() const { return content_.status.color.value_or(plugin_card_look::status); }

QStringList PluginCard::descriptionLines() const
{
    if (content_.description.isEmpty()) return {};
    return descriptionText(content_.description).lines(std::max(1, width() - 2 * kInset));
}

QStringList PluginCard::errorLines() const
{
    if (!content_.error) return {};
    return errorText(*content_.error).lines(std::max(1, width() - 2 * kInset));
}

void PluginCard::resizeEvent(QResizeEvent*) { layoutChildren(); }

void PluginCard::layoutChildren()
{
    const double head = headHeight();
    // The icon is centred in the head, which matters when the two text lines are taller than it.
    icon_->setGeometry(kInset, kInset + int((head - kIcon) / 2), kIcon, kIcon);

    // The title gives way before the badges.
    const theme::Tx title = titleText(content_.title, content_.dimmed);
    const theme::Tx sub = cardSubtitleText(content_.subtitle);
    const double lines = title.lineHeight() + kLineGap + sub.lineHeight();
    const double top = kInset + (head - lines) / 2;
    double badgesWidth = 0;
    for (const UiBadge* badge : badges_) badgesWidth += kBadgeGap + badge->sizeHint().width();
    const double available = textWidth(width());
    // Badges keep their full width and the title takes what is left: with 300 available and 80 for
    // badges, a title that wants 260 gets 220. The lower bound of 1 keeps the rectangle valid on a
    // very narrow card.
    const double titleWidth = std::max(1.0, std::min(cardNaturalWidth(title), available - badgesWidth));
    titleRect_ = QRectF(textLeft(), top, titleWidth, title.lineHeight());
    // The badges start where the title actually ends, so they follow a short title closely instead
    // of sticking to the right edge.
    double x = titleRect_.right();
    for (UiBadge* badge : badges_) {
        const QSize size = badge->sizeHint();
        x += kBadgeGap;
        badge->setGeometry(int(x), int(titleRect_.center().y() - size.height() / 2.0), size.width(), size.height());
        x += size.width();
    }

    // The bottom bar, from the right: More, Settings, then the card's own buttons.
    const double barTop = dividerY() + 1;
    double right = width() - kBarInset;
    // Moves the right edge leftwards by the button's width and one gap at each call, so the order
    // of the calls below is the order from right to left.
    const auto place = [&](QWidget* button) {
        const QSize size = button->sizeHint();
        right -= size.width();
        button->setGeometry(int(right), int(barTop + (kBarHeight - size.height()) / 2.0), size.width(), size.height());
        right -= kButtonGap;
    };
    place(more_);
    // A hidden Settings button is skipped altogether, so it leaves no hole between its neighbours.
    if (!settings_->isHidden()) place(settings_);
    // Walks backwards because placing goes leftwards; the first action thus ends up leftmost and
    // the row reads in the order given.
    for (auto it = actions_.crbegin(); it != actions_.crend(); ++it) place(*it);
    update();
}

void PluginCard::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(plugin_card_look::radius)
        .fill(plugin_card_look::fill)
        .outline(theme::Side(plugin_card_look::outline))
        .paint(painter, QRectF(rect()));

    // Drawn in the rectangle that layoutChildren stored, because the badges were placed against
    // that same width.
    titleText(content_.title, content_.dimmed).paint(painter, titleRect_);
    const theme::Tx sub = cardSubtitleText(content_.subtitle);
    sub.paint(painter, QRectF(titleRect_.left(), titleRect_.bottom() + kLineGap, textWidth(width()), sub.lineHeight()));

    const double text = std::max(1, width() - 2 * kInset);
    // From here y goes through the same gaps and text heights as heightForWidth; a difference
    // would run the text into the divider or leave a gap above it.
    double y = kInset + headHeight();
    if (!content_.description.isEmpty()) {
        const theme::Tx description = descriptionText(content_.description);
        y += kDescriptionGap;
        const double h = description.sizeFor(text).height();
        description.paint(painter, QRectF(kInset, y, text, h));
        y += h;
    }
    if (content_.error) {
        const theme::Tx error = errorText(*content_.error);
        y += kErrorGap;
        error.paint(painter, QRectF(kInset, y, text, error.sizeFor(text).height()));
    }

    const double divider = dividerY();
    painter.fillRect(QRectF(0, divider, width(), 1), plugin_card_look::divider);

    const QColor color = statusColor();
    const double barMiddle = divider + 1 + kBarHeight / 2.0;
    // Without an icon its space stays empty, since the text starts at the same left edge either
    // way and statuses line up across cards.
    if (!content_.status.icon.isEmpty())
        Ico(content_.status.icon, kStatusIcon, color).paint(painter, QPointF(kBarInset, barMiddle - kStatusIcon / 2.0));
    const theme::Tx status = statusText(content_.status.text, color);
    const QRectF box = statusRect();
    // The height comes from the text's own line, centred in the bar, while left edge and width
    // come from statusRect so a long status ends before the buttons.
    status.paint(painter, QRectF(box.left(), barMiddle - status.lineHeight() / 2, box.width(), status.lineHeight()));
}

}  // namespace plugin_ui

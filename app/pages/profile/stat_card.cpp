/*
 * Draws a statistic card and the label, number and unit inside it. Hover changes reach
 * onStatesChanged(), which animates lift_ between 0 and 1; paintContent() reads that one value for
 * both the card's rise and the strength of its shadow. The content painter gets a box that moves
 * with the card, so it needs no knowledge of the lift.
 */
#include "pages/profile/stat_card.h"

#include <QPainter>

#include "pages/profile/profile_numbers.h"
#include "pages/profile/theme_profile_tokens.h"
#include "ui/shadow_painter.h"
#include "ui/text.h"

namespace profile {

namespace {

constexpr double statLabelSize = 14;
constexpr double statValueSize = 40;
constexpr double statValueSmallest = 20;
constexpr double statUnitSize = 15;
constexpr double statUnitGap = 6;

}  // namespace

void _big(QPainter& painter, const QRectF& box, const QString& label, qint64 value, const QString& unit)
{
    if (box.width() < 1 || box.height() < 1) return;
    const theme::Tx top = theme::tx(label, statLabelSize, theme::Ts().w(600).c(theme::profile::cardLabel));
    top.paint(painter, QRectF(box.left(), box.top(), box.width(), top.lineHeight()));

    // A long value steps its type down until it and its unit fit the card.
    const theme::Tx unitText = theme::tx(unit, statUnitSize, theme::Ts().w(600).c(theme::profile::cardUnit));
    // The unit's width and gap are reserved before the number is sized; without a unit the number
    // may use the whole box.
    const double unitRoom = unit.isEmpty() ? 0 : statUnitGap + unitText.sizeFor(box.width()).width();
    const auto numberAt = [&value](double size) {
        return theme::tx(_num(value), size, theme::Ts().w(800).f(theme::F::wide).c(theme::profile::cardValue).tnum());
    };
    // Sizes go 40, 38, 36 and so on, measured at a huge width so that the box does not limit the
    // result. The steps end at 20 even if the number is still too wide; its painted width is then
    // capped to the box.
    double size = statValueSize;
    while (size > statValueSmallest && numberAt(size).sizeFor(1e6).width() + unitRoom > box.width()) size -= 2;
    const theme::Tx number = numberAt(size);
    const double numberHeight = number.lineHeight();
    const double numberWidth = std::min(number.sizeFor(box.width()).width(), box.width());
    number.paint(painter, QRectF(box.left(), box.bottom() - numberHeight, numberWidth, numberHeight));
    if (unit.isEmpty()) return;
    const double left = box.left() + numberWidth + statUnitGap;
    // A number that fills the box leaves no room, and the unit is dropped.
    if (left >= box.right()) return;
    // The unit sits on the number's baseline, near enough: bottoms aligned,
    // lifted by the difference of the descents.
    const double unitHeight = unitText.lineHeight();
    // The 0.18 stands in for measured descents: with line heights of 50 and 20 the unit is lifted
    // by 5.4.
    const double baselineShift = (numberHeight - unitHeight) * 0.18;
    unitText.paint(painter, QRectF(left, box.bottom() - unitHeight - baselineShift, box.right() - left, unitHeight));
}

// tappable_ is set in the initializer list, before the body moves onTap away.
StatCard::StatCard(QColor fill, Content content, std::function<void()> onTap, QWidget* parent)
    : Tap(parent), fill_(fill), content_(std::move(content)), tappable_(bool(onTap)), lift_(this, 0.0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    if (tappable_) {
        setOnTap(std::move(onTap));
    } else {
        // Nothing to do here: no click cursor, no rise.
        setCursorShape(Qt::ArrowCursor);
    }
}

void StatCard::setContent(Content content)
{
    content_ = std::move(content);
    update();
}

QRectF StatCard::cardRect() const { return QRectF(rect()).adjusted(kPad, kPad, -kPad, -kPad); }

// The inverse of cardRect(): a card at (0, 16) of 240 by 150 gives a widget at (-16, 0) of 272 by
// 182, whose cardRect() starts at (16, 16).
void StatCard::placeCard(const QRect& card) { setGeometry(card.adjusted(-kPad, -kPad, kPad, kPad)); }

void StatCard::onStatesChanged()
{
    // A card without an action keeps its lift at 0, and so never gets a shadow either.
    const bool up = tappable_ && hovered();
    lift_.animateTo(up ? 1.0 : 0.0, theme::profile::cardHoverMs, motion::Curve::easeOutCubic());
    update();
}

void StatCard::paintContent(QPainter& painter, const QRectF&, bool, bool)
{
    const QRectF card = cardRect().translated(0, -kLift * lift());
    if (card.width() < 1 || card.height() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = lift();
    if (t > 0) {
        // A copy, because the token is shared by all cards; halfway up, the shadow has half its
        // alpha.
        theme::BoxShadow shadow = theme::profile::cardShadow;
        shadow.color.setAlphaF(float(shadow.color.alphaF() * t));
        theme::drawShadow(painter, card, theme::profile::cardRadius, shadow);
    }
    theme::squircle(theme::profile::cardRadius).fill(fill_).paint(painter, card);
    // An empty std::function would throw when called, and a card may be painted before
    // setContent().
    if (content_) content_(painter, card.adjusted(kInset, kInset, -kInset, -kInset));
}

}  // namespace profile

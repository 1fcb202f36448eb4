/*
 * Draws a circular icon button on top of Tap with three separate animations. The fill colour
 * follows hover and press, the whole face scales while pressed, and the icon alone springs to its
 * normal size when the icon or the active state changes. The setters restart the spring, Tap's
 * state changes drive the fill and the press, and painting reads the current value of each.
 */
#include "ui/round_btn.h"

#include <QPainter>

#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

RoundBtn::RoundBtn(QString icon, QString tooltip, bool active, bool onCover, double size,
                   std::function<void(QWidget*)> onTap, QWidget* parent)
    : Tap(parent),
      icon_(std::move(icon)),
      active_(active),
      sizeClass_(sizeClassOf(size)),
      fill_(this,
            {.rest = theme::round_btn::fill,
             .hover = theme::round_btn::hoverFill,
             .pressed = theme::round_btn::pressedFill},
            theme::round_btn::fillMs),
      iconScale_(this, 1.0),
      press_(this, kPressScale)
{
    setTooltip(std::move(tooltip));
    Tap::setOnCover(onCover);
    setOnTap(std::move(onTap));
    enter();
}

BtnSize RoundBtn::sizeClassOf(double size)
{
    // A size of 46 gives l, 45.9 gives m and 34 gives s. The drawn diameter then comes from the
    // class, not from the requested number.
    if (size >= 46) return BtnSize::l;
    if (size > 34) return BtnSize::m;
    return BtnSize::s;
}

QColor RoundBtn::iconColorOf(const QString& icon, bool active)
{
    if (!active) return QColor::fromRgba(theme::P.text);
    if (icon == QLatin1String("heart-filled")) return theme::round_btn::likedIcon;
    return theme::accent;
}

void RoundBtn::setIcon(const QString& icon)
{
    if (icon == icon_) return;
    icon_ = icon;
    enter();
}

void RoundBtn::setActive(bool active)
{
    if (active == active_) return;
    active_ = active;
    enter();
}

void RoundBtn::setOnTap(std::function<void(QWidget*)> onTap)
{
    onTap_ = std::move(onTap);
    // An empty callback is handed on as empty, because a wrapper around it would throw when
    // tapped.
    if (onTap_)
        Tap::setOnTap([this] {
            // Copied: the callback may replace the button's callback.
            auto call = onTap_;
            call(this);
        });
    else
        Tap::setOnTap({});
}

void RoundBtn::enter()
{
    // Keyed by icon and state: every change springs the icon in again.
    iconScale_.set(active_ ? 1.3 : 0.9);
    iconScale_.animateTo(1.0, theme::round_btn::enterMs, SpringCurve{theme::round_btn::enterBounce});
}

void RoundBtn::onStatesChanged()
{
    fill_.follow({.hovered = hovered(), .pressed = pressed()});
    press_.update(pressed(), false);
    update();
}

QSize RoundBtn::sizeHint() const
{
    const int side = int(diameter());
    return QSize(side, side);
}

void RoundBtn::paintContent(QPainter& p, const QRectF& rect, bool, bool)
{
    const double d = diameter();
    const QRectF face(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d);
    p.save();
    press_.apply(p, face);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_.value());
    p.drawEllipse(face);
    const double s = iconScale_.value();
    // The scale is taken about the face centre; without the two moves the icon would drift away
    // from it. It follows the ellipse, so the circle keeps its size.
    p.translate(face.center());
    p.scale(s, s);
    p.translate(-face.center());
    Ico(icon_, buttons::dims(sizeClass_).icon, iconColor()).paintCentered(p, face);
    p.restore();
}

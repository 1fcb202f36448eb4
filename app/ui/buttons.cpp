/*
 * Draws the app's buttons and decides when they react. ButtonBase keeps the tap handler, the
 * animated fill and the press scale; sync() passes the handler on to Tap only while the button is
 * active, and runs again whenever the handler or the enabled state changes. Btn paints a pill with
 * a label and IconBtn a circle with an icon, both taking sizes from dims() and colours from
 * _btnColors(). The presets at the end only configure these two.
 */
#include "ui/buttons.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

#include "l10n/app_localizations.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace buttons {

// The entries are static, so callers may keep the returned reference. Medium is also the fallback
// after the switch.
const BtnDims& dims(BtnSize size)
{
    static constexpr BtnDims l{48, 18, 20, 8, 14};
    static constexpr BtnDims m{40, 18, 20, 8, 14};
    static constexpr BtnDims s{32, 12, 16, 6, 13};
    switch (size) {
        case BtnSize::l: return l;
        case BtnSize::s: return s;
        case BtnSize::m: break;
    }
    return m;
}

// Danger looks the same everywhere. The light set needs both flags: lightCover without onCover
// still gives the ordinary colours.
BtnColors _btnColors(BtnKind kind, bool onCover, bool lightCover)
{
    namespace b = theme::button;
    if (kind == BtnKind::danger) return {b::dangerFill, b::dangerForeground, b::dangerHoverFill, b::dangerPressedFill};
    const bool light = onCover && lightCover;
    if (kind == BtnKind::primary) {
        if (light)
            return {b::primaryLightFill, b::primaryLightForeground, b::primaryLightHoverFill,
                    b::primaryLightPressedFill};
        return {b::primaryFill, b::primaryForeground, b::primaryHoverFill, b::primaryPressedFill};
    }
    if (light)
        return {b::secondaryLightFill, b::secondaryLightForeground, b::secondaryLightHoverFill,
                b::secondaryLightPressedFill};
    return {b::secondaryFill, b::secondaryForeground, b::secondaryHoverFill, b::secondaryPressedFill};
}

// Picks the nearest fixed size for a wanted height: 46 and up is large, 34 and below is small, so
// 40 gives medium.
BtnSize playPillSize(double height)
{
    if (height >= 46) return BtnSize::l;
    if (height > 34) return BtnSize::m;
    return BtnSize::s;
}

}  // namespace buttons

// ButtonBase

ButtonBase::ButtonBase(BtnSize size, double pressScale, QWidget* parent)
    : Tap(parent), size_(size), fill_(this, {}, theme::button::fillMs), scale_(this, pressScale)
{
    // During construction this runs ButtonBase's own onStatesChanged(), not an override in a
    // derived class.
    sync();
}

// Keeps the handler here as well as in Tap, so that a button disabled for a while gets it back
// when it is enabled again.
void ButtonBase::setOnTap(std::function<void()> onTap)
{
    onTap_ = std::move(onTap);
    sync();
}

// Enabling or disabling changes whether taps are accepted, so the handler and cursor are brought
// in line before the base class sees the event.
void ButtonBase::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) sync();
    Tap::changeEvent(event);
}

bool ButtonBase::event(QEvent* event)
{
    // Qt hands the clicks on a disabled widget to its parent: a disabled
    // button takes them, so a click on it reaches nothing.
    if (!isEnabled()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick: event->accept(); return true;
            default: break;
        }
    }
    return Tap::event(event);
}

void ButtonBase::setColors(const buttons::BtnColors& colors)
{
    // New colours (kind, cover) apply at once; only state changes animate.
    colors_ = colors;
    // Not active, the face keeps its fill colour.
    fill_.setColors({.rest = colors.fill, .hover = colors.hover, .pressed = colors.press, .disabled = colors.fill});
    update();
}

void ButtonBase::sync()
{
    // Only an active button takes taps, shows the click cursor and reacts.
    if (active()) {
        // A copy is handed over, because onTap_ must survive for the next sync().
        auto onTap = onTap_;
        Tap::setOnTap(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
    } else {
        Tap::setOnTap({});
        setCursor(Qt::ArrowCursor);
    }
    onStatesChanged();
}

void ButtonBase::onStatesChanged()
{
    fill_.follow({.hovered = hovered(), .pressed = pressed(), .disabled = !active()});
    // Tied to active() too, so a button that is disabled while held down does not stay shrunk.
    scale_.update(active() && pressed(), false);
    update();
}

// Changes the painter's opacity and transform and leaves them so; callers wrap it in save() and
// restore(). The dimming follows isEnabled() alone and multiplies the opacity already set.
void ButtonBase::beginFace(QPainter& painter, const QRectF& face) const
{
    if (!isEnabled()) painter.setOpacity(painter.opacity() * theme::button::disabledOpacity);
    scale_.apply(painter, face);
}

// Btn

Btn::Btn(QString label, BtnSize size, BtnKind kind, QWidget* parent)
    : ButtonBase(size, 0.95, parent), label_(std::move(label)), kind_(kind)
{
    setColors(buttons::_btnColors(kind_, onCover_, false));
}

void Btn::setLabel(const QString& label)
{
    label_ = label;
    updateGeometry();
    update();
}

// The icon adds to the width, so the layout is asked again, unlike in IconBtn, whose size is
// fixed.
void Btn::setIcon(std::optional<QString> icon)
{
    icon_ = std::move(icon);
    updateGeometry();
    update();
}

void Btn::setLeading(std::optional<Leading> leading)
{
    leading_ = std::move(leading);
    updateGeometry();
    update();
}

void Btn::setKind(BtnKind kind)
{
    kind_ = kind;
    setColors(buttons::_btnColors(kind_, onCover_, false));
}

void Btn::setOnCover(bool onCover)
{
    // A Btn always takes the dark form; onCover styles its tip.
    onCover_ = onCover;
    Tap::setOnCover(onCover);
    setColors(buttons::_btnColors(kind_, onCover_, false));
}

// Expanding lets a layout stretch the button sideways; the height stays fixed either way.
void Btn::setExpand(bool expand)
{
    expand_ = expand;
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

// Leading view or icon, gap and label; a leading view wins over an icon. An icon of 20, a gap of 8
// and a label 50 wide make 78. The huge width given to sizeFor() keeps the label on one line.
double Btn::contentWidth() const
{
    const BtnDims& d = buttons::dims(size_);
    double width = 0;
    if (leading_)
        width += leading_->width + d.gap;
    else if (icon_)
        width += d.icon + d.gap;
    const auto text = theme::tx(label_, d.font, theme::Ts().w(700).f(theme::F::semi));
    return width + std::ceil(text.sizeFor(1e6).width());
}

QSize Btn::sizeHint() const
{
    const BtnDims& d = buttons::dims(size_);
    return QSize(int(std::ceil(contentWidth() + 2 * d.inset)), int(d.height));
}

void Btn::paintContent(QPainter& p, const QRectF& rect, bool, bool)
{
    const BtnDims& d = buttons::dims(size_);
    // The pill keeps its nominal height and sits in the middle when the widget is taller.
    const QRectF face(rect.left(), rect.center().y() - d.height / 2, rect.width(), d.height);
    p.save();
    beginFace(p, face);
    // A radius of half the height rounds the ends fully.
    theme::squircle(d.height / 2).fill(currentFill()).paint(p, face);

    const QRectF inner = face.adjusted(d.inset, 0, -d.inset, 0);
    // Centres the content, but content wider than the room starts at the left inset: with 100 of
    // room, 60 starts 20 in and 140 starts at 0.
    double x = inner.center().x() - std::min(contentWidth(), inner.width()) / 2;
    const QColor fg = colors_.foreground;
    if (leading_) {
        // The paint function may be empty; its width is reserved all the same, matching
        // contentWidth().
        if (leading_->paint) leading_->paint(p, QRectF(x, face.center().y() - d.icon / 2, leading_->width, d.icon));
        x += leading_->width + d.gap;
    } else if (icon_) {
        Ico(*icon_, d.icon, fg).paint(p, QPointF(x, face.center().y() - d.icon / 2));
        x += d.icon + d.gap;
    }
    const auto text = theme::tx(label_, d.font, theme::Ts().w(700).f(theme::F::semi).c(fg));
    const double lineHeight = text.lineHeight();
    // The label gets what is left up to the right inset, at least 1, so the rectangle never has a
    // zero or negative width.
    text.paint(p, QRectF(x, face.center().y() - lineHeight / 2, std::max(1.0, inner.right() - x), lineHeight));
    p.restore();
}

// IconBtn

IconBtn::IconBtn(QString icon, BtnSize size, QWidget* parent)
    : ButtonBase(size, kPressScale, parent), icon_(std::move(icon))
{
    setColors(buttons::_btnColors(BtnKind::secondary, false, false));
}

void IconBtn::setIcon(const QString& icon)
{
    icon_ = icon;
    update();
}

// Unlike Btn, this one also has a light form, used when the cover behind it is light.
void IconBtn::setOnCover(bool onCover, bool lightCover)
{
    onCover_ = onCover;
    lightCover_ = lightCover;
    Tap::setOnCover(onCover);
    setColors(buttons::_btnColors(BtnKind::secondary, onCover_, lightCover_));
}

QSize IconBtn::sizeHint() const
{
    const int side = int(buttons::dims(size_).height);
    return QSize(side, side);
}

void IconBtn::paintContent(QPainter& p, const QRectF& rect, bool, bool)
{
    const BtnDims& d = buttons::dims(size_);
    // A square centred in the widget, so the ellipse below is a circle even when the widget is not
    // square.
    const QRectF face(rect.center().x() - d.height / 2, rect.center().y() - d.height / 2, d.height, d.height);
    p.save();
    beginFace(p, face);
    p.setPen(Qt::NoPen);
    p.setBrush(currentFill());
    p.drawEllipse(face);
    // The two skip icons are shifted off centre in the direction they point, next to the right and
    // previous to the left; other icons stay centred.
    double nudge = 0;
    if (icon_ == QLatin1String("next")) nudge = kTriangleNudge;
    if (icon_ == QLatin1String("previous")) nudge = -kTriangleNudge;
    Ico(icon_, d.icon, colors_.foreground).paintCentered(p, face.translated(nudge, 0));
    p.restore();
}

// Presets

BackBtn::BackBtn(std::function<void()> onTap, QWidget* parent)
    : IconBtn(QStringLiteral("chevron-left"), BtnSize::m, parent)
{
    setTooltip(AppLocalizations::of(this).actionBack());
    setOnTap(std::move(onTap));
}

PlayPill::PlayPill(std::optional<QString> label, QString icon, double height, std::function<void()> onTap, bool onCover,
                   QWidget* parent)
    : Btn(label.value_or(AppLocalizations::of().actionPlay()), buttons::playPillSize(height), BtnKind::primary, parent)
{
    setIcon(std::move(icon));
    setOnCover(onCover);
    // Nothing to play: drawn as a disabled button rather than one that looks live and does nothing.
    setEnabled(bool(onTap));
    // Moved only now, because the line above still had to test whether there is a handler.
    setOnTap(std::move(onTap));
}

// A medium secondary button whose icon is the shuffle sign whatever the label says.
SoftPill::SoftPill(QString label, std::function<void()> onTap, QWidget* parent)
    : Btn(std::move(label), BtnSize::m, BtnKind::secondary, parent)
{
    setIcon(QStringLiteral("shuffle"));
    setOnTap(std::move(onTap));
}

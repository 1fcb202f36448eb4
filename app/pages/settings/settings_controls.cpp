/*
 * Three painted controls on top of Tap, each keeping its look in animated values. A setter or a
 * change of the hover state gives these values new targets, and paintContent draws whatever they
 * hold at that moment. The setters return early when nothing changes, so a caller may repeat them
 * on each refresh without restarting an animation.
 */
#include "pages/settings/settings_controls.h"

#include <QPainter>

#include "pages/settings/theme_settings_tokens.h"
#include "ui/elision_report.h"
#include "ui/icons.h"
#include "ui/theme.h"

namespace settings {

namespace {

constexpr double kDropRadius = 10;
constexpr double kNavRadius = 10;
constexpr int kNavIcon = 18;

}  // namespace

Swatch::Swatch(QColor colour, QWidget* parent)
    : Tap(parent), colour_(colour), ring_(this, 0.0, [this] { update(); }), scale_(this, 1.0, [this] { update(); })
{
    setFixedSize(kSize, kSize);
}

void Swatch::setSelected(bool selected, bool animate)
{
    if (selected == selected_) return;
    selected_ = selected;
    ring_.animateTo(selected ? 1.0 : 0.0, animate ? theme::settings::ringMs : 0);
    // The scale depends on the selection as well as on the hover, so it is worked out again here:
    // a hovered swatch that becomes selected goes from 1.12 back to 1.0.
    onStatesChanged();
}

void Swatch::onStatesChanged()
{
    scale_.animateTo(hovered() && !selected_ ? kHoverScale : 1.0, theme::settings::swatchScaleMs,
                     SpringCurve{theme::settings::swatchBounce});
    update();
}

void Swatch::paintContent(QPainter& p, const QRectF& r, bool, bool)
{
    p.setRenderHint(QPainter::Antialiasing);
    // A diameter: at full hover 24 * 1.12 = 26.88 px, which still fits the 28 px opening of the
    // ring.
    const double dot = kDot * scale_.value();
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    p.drawEllipse(r.center(), dot / 2, dot / 2);
    if (ring_.value() <= 0) return;
    p.setOpacity(std::clamp(ring_.value(), 0.0, 1.0));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(theme::settings::ringOn, 2));
    // The 2 px pen is centred on the outline, so a radius of 16 - 1 = 15 covers 14 to 16 and the
    // stroke stays inside the widget.
    p.drawEllipse(r.center(), kSize / 2.0 - 1, kSize / 2.0 - 1);
}

DropDown::DropDown(QWidget* parent)
    : Tap(parent),
      fill_(this, StateColors{theme::settings::dropFill, theme::settings::dropFillHover}, theme::settings::navMs)
{
    setFixedSize(172, 40);
}

void DropDown::setText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    update();
}

void DropDown::onStatesChanged()
{
    fill_.follow(FillStates{hovered()});
    update();
}

void DropDown::paintContent(QPainter& p, const QRectF& r, bool, bool)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_.value());
    p.drawRoundedRect(r, kDropRadius, kDropRadius);
    const theme::TextStyle style = theme::ts(13, theme::Ts().w(600));
    p.setFont(style.font);
    p.setPen(style.color);
    // The 34 px kept free on the right are the 14 px margin, the 16 px chevron and a 4 px gap. The
    // text is cut to the same box: 172 - 14 - 34 = 124 px.
    p.drawText(r.adjusted(14, 0, -34, 0), Qt::AlignLeft | Qt::AlignVCenter,
               theme::elidedText(QFontMetricsF(style.font), text_, r.width() - 48));
    const QPixmap chevron = icons::pixmap(QStringLiteral("chevron-down"), 16, style.color, devicePixelRatioF());
    p.drawPixmap(QPointF(r.right() - 14 - 16, r.center().y() - 8), chevron);
}

NavEntry::NavEntry(QString icon, QWidget* parent)
    : Tap(parent),
      icon_(std::move(icon)),
      fill_(this,
            StateColors{theme::settings::navFillRest, theme::settings::navFillHover, {}, theme::settings::navFillOn},
            theme::settings::navMs),
      text_(this, StateColors{theme::settings::navText, theme::settings::navTextOn, {}, theme::settings::navTextOn},
            theme::settings::navMs)
{}

void NavEntry::setLabel(const QString& label)
{
    if (label == label_) return;
    label_ = label;
    // The label is only painted, so screen readers get it through the accessible name.
    setAccessibleName(label);
    update();
}

void NavEntry::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    follow();
}

void NavEntry::onStatesChanged() { follow(); }

void NavEntry::follow()
{
    // Both fills get the same states together, so the background and the text colour move in step.
    const FillStates states{hovered(), false, selected_};
    fill_.follow(states);
    text_.follow(states);
    update();
}

void NavEntry::paintContent(QPainter& p, const QRectF& r, bool, bool)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_.value());
    p.drawRoundedRect(r, kNavRadius, kNavRadius);
    const QColor colour = text_.value();
    p.drawPixmap(QPointF(r.left() + 12, r.center().y() - kNavIcon / 2.0),
                 icons::pixmap(icon_, kNavIcon, colour, devicePixelRatioF()));
    // The weight changes at once with the selection, while the colour is still on its way to its
    // target.
    const theme::TextStyle style = theme::ts(14, theme::Ts().w(selected_ ? 700 : 500).c(colour));
    p.setFont(style.font);
    p.setPen(colour);
    p.drawText(r.adjusted(40, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, label_);
}

}  // namespace settings

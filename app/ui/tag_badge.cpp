/*
 * Draws two one-line labels, a tappable chip and a passive badge, each of fixed height and as wide
 * as its text plus an inset on both sides. One text builder per label serves both sizeHint() and
 * painting, so the measured and the drawn text share font and weight. State changes of the chip
 * come together in onStatesChanged(), which passes them to the press scale and the fill before it
 * asks for a repaint.
 */
#include "ui/tag_badge.h"

#include <QPainter>
#include <cmath>

#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace {

using theme::Ts;

theme::Tx tagText(const QString& text, bool selected)
{
    return theme::tx(text, 13,
                     Ts().w(700).f(theme::F::semi).c(selected ? theme::tag::selectedLabel : theme::tag::label),
                     theme::TxOptions(1, Qt::AlignCenter));
}

theme::Tx badgeText(const QString& text, bool accent)
{
    return theme::tx(text, 11, accent ? Ts().w(700).c(theme::badge::accentLabel) : Ts().w(600).c(theme::badge::label),
                     theme::TxOptions(1, Qt::AlignCenter));
}

// The width a one-line text takes when nothing limits it.
int naturalWidth(const theme::Tx& text) { return int(std::ceil(text.sizeFor(1e6).width())); }

}  // namespace

UiTag::UiTag(QString text, std::function<void()> onTap, bool selected, QWidget* parent)
    : Tap(parent),
      text_(std::move(text)),
      selected_(selected),
      scale_(this, 0.95),
      fill_(this, {.rest = theme::tag::fill, .hover = theme::tag::hoverFill, .selected = theme::tag::selectedFill},
            theme::tag::fillMs)
{
    // Nothing has called onStatesChanged() yet, so the fill gets its first state here.
    fill_.jumpTo({.selected = selected_});
    setOnTap(std::move(onTap));
    setAccessibleName(text_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void UiTag::setText(QString text)
{
    if (text_ == text) return;
    text_ = std::move(text);
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void UiTag::setSelected(bool selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    // No updateGeometry() here: both states use weight 700 and differ in colour alone, so the
    // width stays.
    onStatesChanged();
}

// A text 40.2 px wide gives 41 + 2 * 12 = 65 by 28.
QSize UiTag::sizeHint() const { return {naturalWidth(tagText(text_, selected_)) + 2 * kInset, kHeight}; }

void UiTag::onStatesChanged()
{
    scale_.update(pressed(), false);
    fill_.follow({.hovered = hovered(), .selected = selected_});
    update();
}

// The hover and press arguments go unused, because onStatesChanged() has already fed both states
// to scale_ and fill_.
void UiTag::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    // Comes before the fill and the text, so that it acts on both.
    scale_.apply(painter, rect);
    theme::squircle(theme::tag::radius).fill(fill_.value()).paint(painter, rect);
    tagText(text_, selected_).paint(painter, rect.adjusted(kInset, 0, -kInset, 0));
}

UiBadge::UiBadge(QString text, bool accent, QWidget* parent) : QWidget(parent), text_(std::move(text)), accent_(accent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void UiBadge::setText(QString text)
{
    if (text_ == text) return;
    text_ = std::move(text);
    updateGeometry();
    update();
}

void UiBadge::setAccent(bool accent)
{
    if (accent_ == accent) return;
    accent_ = accent;
    // Accent changes the weight from 600 to 700, which can change the width.
    updateGeometry();
    update();
}

QSize UiBadge::sizeHint() const { return {naturalWidth(badgeText(text_, accent_)) + 2 * kInset, kHeight}; }

void UiBadge::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    theme::squircle(theme::badge::radius).fill(accent_ ? theme::accent : theme::badge::fill).paint(painter, box);
    badgeText(text_, accent_).paint(painter, box.adjusted(kInset, 0, -kInset, 0));
}

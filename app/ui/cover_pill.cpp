/*
 * Draws a selectable pill whose colour and scale are animated: hover, press and selection all pass
 * through onStatesChanged(), which hands them to the two animations, and painting reads their
 * current values. At scale 1 the face goes through a kept picture, while a scaled face is drawn
 * directly. Measuring and painting build their texts with the same two helpers, so the size hint
 * matches what is drawn.
 */
#include "ui/cover_pill.h"

#include <QPainter>
#include <cmath>

#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace {

using theme::Ts;
namespace cover_pill_look = theme::cover_pill;

theme::Tx labelText(const QString& label, bool selected)
{
    return theme::tx(
        label, 14, Ts().w(700).f(theme::F::semi).c(selected ? cover_pill_look::selectedLabel : cover_pill_look::label),
        theme::TxOptions(1, Qt::AlignLeft | Qt::AlignVCenter));
}

theme::Tx countText(const QString& count, bool selected)
{
    return theme::tx(count, 12,
                     Ts().w(700).tnum().c(selected ? cover_pill_look::selectedCount : cover_pill_look::count),
                     theme::TxOptions(1, Qt::AlignLeft | Qt::AlignVCenter));
}

}  // namespace

CoverPill::CoverPill(QString label, std::optional<QString> count, bool selected, std::function<void()> onTap,
                     QWidget* parent)
    : Tap(parent),
      label_(std::move(label)),
      count_(std::move(count)),
      selected_(selected),
      scale_(this, 0.95),
      fill_(this,
            {.rest = cover_pill_look::fill,
             .hover = cover_pill_look::hoverFill,
             .pressed = cover_pill_look::pressedFill,
             .selected = cover_pill_look::selectedFill},
            cover_pill_look::fillMs)
{
    // The initial selection has to be handed over here, because setSelected() returns early when
    // the value is unchanged.
    fill_.jumpTo({.selected = selected_});
    setOnTap(std::move(onTap));
    setAccessibleName(label_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CoverPill::setLabel(QString label)
{
    if (label_ == label) return;
    label_ = std::move(label);
    setAccessibleName(label_);
    updateGeometry();
    update();
}

void CoverPill::setCount(std::optional<QString> count)
{
    if (count_ == count) return;
    count_ = std::move(count);
    updateGeometry();
    update();
}

void CoverPill::setSelected(bool selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    // Selected and unselected texts differ in colour alone, so the width stays the same and no
    // updateGeometry() is needed, unlike for a new label or count.
    onStatesChanged();
}

double CoverPill::contentWidth() const
{
    // The huge limit leaves the single line unconstrained, so this is its natural width.
    double width = labelText(label_, selected_).sizeFor(1e6).width();
    if (count_) width += kGap + countText(*count_, selected_).sizeFor(1e6).width();
    return width;
}

QSize CoverPill::sizeHint() const { return {int(std::ceil(contentWidth())) + 2 * kInset, kHeight}; }

void CoverPill::onStatesChanged()
{
    scale_.update(pressed(), false);
    fill_.follow({.hovered = hovered(), .pressed = pressed(), .selected = selected_});
    update();
}

void CoverPill::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    if (scale_.value() != 1) {
        scale_.apply(painter, rect);
        paintFace(painter, rect);
        return;
    }
    // The key holds the label, count, selection and current fill, so a fill still animating gives
    // a new key for each new colour. The 0x1f separators keep fields apart: label "a1" without a
    // count and label "a" with count "1" would otherwise read alike.
    const QString look = label_ + QChar(0x1f) + count_.value_or(QString()) + QChar(0x1f) +
                         QChar(selected_ ? u'1' : u'0') + QString::number(fill_.value().rgba64(), 16);
    rest_.paint(painter, *this, look, 1, [&](QPainter& q) { paintFace(q, rect); });
}

void CoverPill::paintFace(QPainter& painter, const QRectF& rect) const
{
    theme::squircle(cover_pill_look::radius).fill(fill_.value()).paint(painter, rect);
    // The row keeps its natural width, centred; the label gives way when the pill is too narrow.
    const double available = std::max(1.0, rect.width() - 2 * kInset);
    const double countWidth = count_ ? kGap + countText(*count_, selected_).sizeFor(1e6).width() : 0.0;
    const double width = std::min(contentWidth(), available);
    const double left = rect.left() + (rect.width() - width) / 2;
    // The count keeps its width and the label takes the loss: in a pill 132 wide, 100 remain
    // between the insets; a label of 90 and a count part of 30 (gap 6, text 24) want 120, so the
    // label gets 70.
    const double labelWidth = std::max(1.0, width - countWidth);
    const theme::Tx label = labelText(label_, selected_);
    label.paint(painter, QRectF(left, rect.top(), labelWidth, rect.height()));
    if (count_) {
        countText(*count_, selected_)
            .paint(painter, QRectF(left + labelWidth + kGap, rect.top(), countWidth - kGap, rect.height()));
    }
}

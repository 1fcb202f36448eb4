/*
 * Draws a label on a pill sized to fit it, with a fill that follows the hover, open and selected
 * states. The selected and open flags are fixed at construction; hovering and pressing arrive
 * through onStatesChanged, which updates the scale and the fill, and paintContent draws their
 * current values.
 */
#include "pages/home/category_chip.h"

#include <cmath>

#include "pages/home/theme_home_tokens.h"
#include "ui/squircle.h"
#include "ui/text.h"

namespace {

constexpr double kLabelSize = 14;

theme::Tx labelText(const QString& label, QColor color)
{
    return theme::tx(label, kLabelSize, theme::Ts().w(700).f(theme::F::semi).c(color), {1, Qt::AlignHCenter});
}

}  // namespace

CategoryChip::CategoryChip(QString label, std::function<void()> onTap, bool selected, bool open, QWidget* parent)
    : Tap(parent),
      label_(std::move(label)),
      selected_(selected),
      open_(open),
      scale_(this, theme::category::chipPressScale),
      fill_(this,
            {.rest = theme::category::chipRest,
             .hover = theme::category::chipHover,
             .selected = theme::category::selectedFill},
            theme::category::fillMs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(label_);
    setOnTap(std::move(onTap));
    // An open chip takes the hover fill from its first paint, without a transition.
    fill_.jumpTo({.hovered = open_, .selected = selected_});
    setFixedSize(sizeHint());
}

QColor CategoryChip::labelColor() const { return selected_ ? theme::category::selectedInk : theme::colors::text; }

QSize CategoryChip::sizeHint() const
{
    // Measured at a huge width so the label stays whole: 40.3 px rounds up to 41, and two insets
    // make 73.
    const double text = labelText(label_, labelColor()).sizeFor(1e6).width();
    return QSize(int(std::ceil(text)) + 2 * kInset, kHeight);
}

void CategoryChip::onStatesChanged()
{
    scale_.update(pressed(), false);
    // Keeping open_ in the test holds the hover fill when the pointer leaves an open chip.
    fill_.follow({.hovered = hovered() || open_, .selected = selected_});
    update();
}

void CategoryChip::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    if (rect.width() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    scale_.apply(painter, rect);
    theme::squircle(theme::category::chipRadius).fill(fill_.value()).paint(painter, rect);
    const theme::Tx text = labelText(label_, labelColor());
    const double h = text.lineHeight();
    text.paint(painter, QRectF(kInset, (rect.height() - h) / 2, std::max(0.0, rect.width() - 2 * kInset), h));
}

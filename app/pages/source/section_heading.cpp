/*
 * Shows a section's title as a single line of text and fixes the widget's height from that same
 * text, so measuring and painting agree.
 */
#include "pages/source/section_heading.h"

#include <QPainter>
#include <cmath>

#include "ui/text.h"
#include "ui/theme.h"

namespace remote {

namespace {

theme::Tx sectionHeadingText(const QString& title)
{
    return theme::tx(title, SectionHeading::kSize, theme::Ts().w(700).f(theme::F::semi));
}

}  // namespace

SectionHeading::SectionHeading(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize SectionHeading::sizeHint() const
{
    // Rounding up keeps a fractional line inside the widget: a line height of 24.3 gives 36 + 25 +
    // 14 = 75 px.
    return QSize(200, kAbove + int(std::ceil(sectionHeadingText(title_).lineHeight())) + kBelow);
}

void SectionHeading::paintEvent(QPaintEvent*)
{
    if (width() < 1) return;
    QPainter painter(this);
    const theme::Tx text = sectionHeadingText(title_);
    text.paint(painter, QRectF(0, kAbove, width(), text.lineHeight()));
}

}  // namespace remote

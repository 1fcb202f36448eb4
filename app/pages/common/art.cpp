/*
 * Shows a square tile in one of two ways settled at construction: a child Cover when there is a
 * url, else a placeholder that this widget paints itself.
 */
#include "pages/common/art.h"

#include <QPainter>
#include <cmath>

#include "pages/common/theme_page_tokens.h"
#include "ui/cover.h"
#include "ui/icons.h"
#include "ui/squircle.h"

Art::Art(QString url, double size, bool circular, QWidget* parent)
    : QWidget(parent), url_(std::move(url)), size_(std::max(size, 0.0)), circular_(circular)
{
    // Whole pixels for the widget: a size of 47.5 gives an edge of 48, while the art is still
    // drawn at 47.5.
    const int edge = int(std::ceil(size_));
    setFixedSize(edge, edge);
    if (!url_.isEmpty()) cover_ = new Cover(url_, size_, size_, radiusFor(size_, circular_), this);
}

// Half the size makes a circle; otherwise 100 gives 0.06 * 100 + 4 = 10.
double Art::radiusFor(double size, bool circular) { return circular ? size / 2 : 0.06 * size + 4; }

QString Art::glyphFor(bool circular) { return circular ? QStringLiteral("user") : QStringLiteral("music"); }

QSize Art::sizeHint() const
{
    const int edge = int(std::ceil(size_));
    return {edge, edge};
}

void Art::paintEvent(QPaintEvent*)
{
    if (cover_ || size_ < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, size_, size_);
    theme::squircle(radiusFor(size_, circular_)).fill(theme::art::placeholder).paint(painter, box);
    Ico(glyphFor(circular_), size_ / 4, theme::art::glyph).paintCentered(painter, box);
}

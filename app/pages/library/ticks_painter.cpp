/*
 * Draws the timeline's ticks, pointer, hover label and tick labels from fields the caller sets;
 * painting changes none of them. Each tick's height and alpha follow from its distance to cursorX
 * and from the hover, and a resting test tells which ticks those leave alone. That lets a caller
 * copy the resting ticks from a picture and draw the others live. Labels are chosen greedily,
 * strongest first, and can be painted apart from the marks.
 */
#include "pages/library/ticks_painter.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "pages/common/theme_page_tokens.h"
#include "ui/text_fit.h"
#include "ui/theme.h"

namespace library {

int near(double x) { return int(std::round(x)); }

// The last tick must fit whole: a width of 200 gives floor(197 / 11.5) = 17, whose right edge is
// at 198.5. Widths under one tick also give 0, so the painting methods rule them out first.
int TicksPainter::lastTick(double width) { return std::max(0, int(std::floor((width - kTickWidth) / kPitch))); }

int TicksPainter::cursorTick(double width) const { return std::clamp(near(cursorX / kPitch), 0, lastTick(width)); }

double TicksPainter::tickHeight(int tick, double width) const
{
    if (tick == cursorTick(width)) return kCursorHeight;
    const double d = kPitch * tick - cursorX;
    // A Gaussian of the distance: 34 px from the cursor it adds 15 * exp(-0.5), about 9.1, for a
    // height of 14.1. At distance 0 it reaches 5 + 15 = 20, the cursor tick's own height.
    const double rest = kRestHeight + kBellHeight * std::exp(-d * d / kBellWidth);
    if (tick == hoverTick) return rest + (kCursorHeight - rest) * hoverOpacity;
    return rest;
}

double TicksPainter::tickAlpha(int tick, double width) const
{
    if (tick == cursorTick(width)) return 1;
    if (tick == hoverTick) return theme::ruler::restAlpha + theme::ruler::hoverAlphaGain * hoverOpacity;
    return theme::ruler::restAlpha;
}

bool TicksPainter::atRest(int tick, double width) const
{
    if (tick == cursorTick(width)) return false;
    // At opacity 0 the hover adds nothing to height or alpha, so the tick may count as resting.
    if (tick == hoverTick && hoverOpacity > 0) return false;
    return std::abs(kPitch * tick - cursorX) > kRestReach;
}

QFont TicksPainter::labelFont(bool strong)
{
    return theme::ts(kLabelSize, theme::Ts().w(strong ? 700 : 600).h(kLineHeight / kLabelSize)).font;
}

QList<TicksPainter::Placed> TicksPainter::placeLabels(double width) const
{
    // Strong ticks first, then higher levels, then the list's order.
    QList<int> order;
    for (int i = 0; i < ticks.size(); ++i) order << i;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        if (ticks[a].strong != ticks[b].strong) return ticks[a].strong;
        return ticks[a].level > ticks[b].level;
    });
    const double track = width - kTickWidth;
    const double max = maximum > 0 ? maximum : 1;
    QList<Placed> placed;
    for (int i : order) {
        const TimelineTick& tick = ticks[i];
        if (tick.text.isEmpty()) continue;
        const double w = QFontMetricsF(labelFont(tick.strong)).horizontalAdvance(tick.text);
        // Centred on the tick's exact position, not snapped to the grid, then kept inside the
        // ruler. The inner max keeps the clamp's bounds in order when a label is wider than the
        // ruler.
        const double x = std::clamp(tick.pos / max * track + kTickWidth / 2 - w / 2, 0.0, std::max(width - w, 0.0));
        // Beside a label of width 24 at x 50, another of width 24 is kept only at x 16 or less, or
        // 84 or more.
        const bool crowded = std::any_of(placed.begin(), placed.end(), [&](const Placed& other) {
            return x < other.x + other.width + kLabelGap && x + w > other.x - kLabelGap;
        });
        if (!crowded) placed << Placed{tick.text, x, w, tick.strong};
    }
    return placed;
}

void TicksPainter::paint(QPainter& painter, double width) const
{
    paintMarks(painter, width);
    paintLabels(painter, width);
}

namespace {

// Grows up from the baseline. The caller must have cleared the pen, which would otherwise outline
// the tick.
void paintTick(QPainter& painter, int tick, double height, double alpha, const QColor& color)
{
    QColor ink = color;
    ink.setAlphaF(float(alpha * color.alphaF()));
    painter.setBrush(ink);
    painter.drawRoundedRect(
        QRectF(TicksPainter::kPitch * tick, TicksPainter::kBaseline - height, TicksPainter::kTickWidth, height),
        theme::ruler::tickRadius, theme::ruler::tickRadius);
}

}  // namespace

void TicksPainter::paintRestingTicks(QPainter& painter, double width) const
{
    if (width < kTickWidth) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int last = lastTick(width);
    for (int i = 0; i <= last; ++i) paintTick(painter, i, kRestHeight, theme::ruler::restAlpha, color);
    painter.restore();
}

void TicksPainter::paintMarks(QPainter& painter, double width, bool skipResting) const
{
    if (width < kTickWidth) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int last = lastTick(width);
    const int cursor = cursorTick(width);
    for (int i = 0; i <= last; ++i)
        if (!skipResting || !atRest(i, width)) paintTick(painter, i, tickHeight(i, width), tickAlpha(i, width), color);

    // A triangle whose tip is over the middle of the cursor tick, 6 px above its top at y 24.
    const double m = kPitch * cursor;
    QPainterPath pointer;
    pointer.moveTo(m - 3.5, 12);
    pointer.lineTo(m + 6.5, 12);
    pointer.lineTo(m + 1.5, 18);
    pointer.closeSubpath();
    painter.fillPath(pointer, color);

    if (hoverOpacity > 0 && hoverTick != cursor && !hoverLabel.isEmpty()) {
        const QFont font = labelFont(false);
        const QFontMetricsF metrics(font);
        const QString text = theme::shownLine(hoverLabel, font, kHoverLabelMax);
        const double w = metrics.horizontalAdvance(text);
        const double x = std::clamp(kPitch * hoverTick + kTickWidth / 2 - w / 2, 0.0, std::max(width - w, 0.0));
        QColor ink = color;
        ink.setAlphaF(float(theme::ruler::hoverLabelAlpha * hoverOpacity * color.alphaF()));
        painter.setFont(font);
        painter.setPen(ink);
        const double top = kHoverLabelBottom - kLineHeight;
        // drawText takes the baseline, so the font's height is centred in the line and its ascent
        // added.
        painter.drawText(QPointF(x, top + (kLineHeight - metrics.height()) / 2 + metrics.ascent()), text);
    }
    painter.restore();
}

void TicksPainter::paintLabels(QPainter& painter, double width) const
{
    if (width < kTickWidth) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Placed& label : placeLabels(width)) {
        const QFont font = labelFont(label.strong);
        const QFontMetricsF metrics(font);
        QColor ink = color;
        ink.setAlphaF(float((label.strong ? 1.0 : theme::ruler::labelAlpha) * color.alphaF()));
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QPointF(label.x, kLabelTop + (kLineHeight - metrics.height()) / 2 + metrics.ascent()),
                         label.text);
    }
    painter.restore();
}

}  // namespace library

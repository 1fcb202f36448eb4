/*
 * Each paint is worked out afresh from the struct's fields, which the caller fills beforehand.
 * paint() takes a bar's size and strength from tickLength() and tickAlpha(), and lines up the
 * pointer and hover label through tickMiddle().
 */
#include "pages/library/vticks.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <cmath>

#include "pages/common/theme_page_tokens.h"
#include "ui/theme.h"

namespace library {

double VTicks::tickLength(int tick) const
{
    if (tick == cursorTick) return kCursorLength;
    // d is in pixels, not ticks: one tick from the cursor it is 9.786 and the length about 16.2;
    // ten ticks away the bell has faded and the length is about 5.
    const double d = tickMiddle(tick) - tickMiddle(cursorTick);
    const double rest = kRestLength + kBellLength * std::exp(-d * d / kBellWidth);
    // Grows from the tick's own bell length, so the hover starts and ends without a jump.
    if (tick == hoverTick) return rest + (kCursorLength - rest) * hoverOpacity;
    return rest;
}

double VTicks::tickAlpha(int tick) const
{
    if (tick == cursorTick) return 1;
    if (tick == hoverTick) return theme::ruler::restAlpha + theme::ruler::hoverAlphaGain * hoverOpacity;
    return theme::ruler::restAlpha;
}

void VTicks::paint(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Scales the colour's own alpha instead of replacing it, so a translucent colour stays
    // translucent.
    const auto inkAt = [this](double alpha) {
        QColor ink = color;
        ink.setAlphaF(float(alpha * color.alphaF()));
        return ink;
    };
    for (int i = 0; i < kTicks; ++i) {
        const double length = tickLength(i);
        painter.setBrush(inkAt(tickAlpha(i)));
        // The right edge stays at x = 20; a longer tick grows leftwards, the cursor tick to x = 3.
        painter.drawRoundedRect(QRectF(kRight - length, kPitch * i, length, kTickHeight), theme::ruler::tickRadius,
                                theme::ruler::tickRadius);
    }

    const double yc = tickMiddle(cursorTick);
    QPainterPath pointer;
    pointer.moveTo(-6, yc - 5);
    pointer.lineTo(-6, yc + 5);
    pointer.lineTo(-1, yc);
    pointer.closeSubpath();
    painter.fillPath(pointer, color);

    if (hoverOpacity > 0 && hoverTick != cursorTick && !hoverLabel.isEmpty()) {
        const QFont font = theme::ts(kLabelSize, theme::Ts().w(600)).font;
        const QFontMetricsF metrics(font);
        const double w = metrics.horizontalAdvance(hoverLabel);
        const double middle = tickMiddle(hoverTick);
        painter.setFont(font);
        painter.setPen(inkAt(theme::ruler::hoverLabelAlpha * hoverOpacity));
        painter.drawText(QPointF(-1 - w, middle - metrics.height() / 2 + metrics.ascent()), hoverLabel);
    }

    // The years read from top to bottom, a quarter turn clockwise.
    const QFont yearFont = theme::ts(kYearSize, theme::Ts().w(600)).font;
    const QFontMetricsF metrics(yearFont);
    painter.setFont(yearFont);
    painter.setPen(inkAt(theme::ruler::labelAlpha));
    // The cap keeps i inside kYearCentres when more years are given.
    for (int i = 0; i < std::min<int>(kMaxYears, int(years.size())); ++i) {
        const double w = metrics.horizontalAdvance(years[i]);
        // Undone per year, or the turns would add up.
        painter.save();
        // After the turn the text's top edge faces right: its line box
        // spans x from 33 to 33 + its height.
        painter.translate(kYearLeft + metrics.height(), kYearCentres[i] - w / 2);
        painter.rotate(90);
        painter.drawText(QPointF(0, metrics.ascent()), years[i]);
        painter.restore();
    }
    painter.restore();
}

}  // namespace library

#pragma once

// The painter of the album timeline: a grid of thin ticks standing on one
// line, swelling into a bell around the cursor, a pointer over the cursor
// tick, the hover label over a hovered tick and the tick labels (years)
// underneath, strongest first and never closer than 10 px to each other.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QString>

namespace library {

// A labelled place on the timeline: pos is in album positions.
struct TimelineTick {
    int level = 0;
    double pos = 0;
    bool strong = false;
    QString text;
    bool operator==(const TimelineTick&) const = default;
};

// The integer nearest to x, halves away from zero.
int near(double x);

struct TicksPainter {
    static constexpr double kHeight = 68;
    static constexpr double kPitch = 11.5;
    static constexpr double kTickWidth = 3;
    static constexpr double kBaseline = 44;
    static constexpr double kCursorHeight = 20;
    static constexpr double kRestHeight = 5;
    static constexpr double kBellHeight = 15;
    static constexpr double kBellWidth = 2312;
    static constexpr double kLabelTop = 54;
    static constexpr double kLabelGap = 10;
    static constexpr double kHoverLabelBottom = 12;
    static constexpr double kHoverLabelMax = 240;
    static constexpr double kLabelSize = 11;
    static constexpr double kLineHeight = 12;
    // Past this distance from the cursor the bell adds under 1/500 px: a tick
    // there stands at its rest height.
    static constexpr double kRestReach = 144;

    // The animated cursor x, the maximum position, the hover opacity, the
    // hovered tick and its label, the ticks and the colour.
    double cursorX = 0;
    double maximum = 1;
    double hoverOpacity = 0;
    int hoverTick = 0;
    QString hoverLabel;
    QList<TimelineTick> ticks;
    QColor color;

    // The last grid tick of a canvas width: floor((W - 3) / 11.5).
    static int lastTick(double width);
    // The grid tick under the cursor.
    int cursorTick(double width) const;
    // A tick's height and alpha.
    double tickHeight(int tick, double width) const;
    double tickAlpha(int tick, double width) const;
    // Whether the tick stands at rest: neither the cursor's, nor hovered, nor
    // raised by the bell.
    bool atRest(int tick, double width) const;

    // A tick label where it is drawn: its text, left edge and width.
    struct Placed {
        QString text;
        double x = 0;
        double width = 0;
        bool strong = false;
    };
    // The tick labels that are drawn, in placement order.
    QList<Placed> placeLabels(double width) const;
    static QFont labelFont(bool strong);

    // Everything; or the ticks, pointer and hover label alone; or the tick
    // labels alone (they change only with the ticks and the width).
    void paint(QPainter& painter, double width) const;
    // With `skipResting`, the ticks at rest are left for the caller (who
    // copies them from a picture of paintRestingTicks).
    void paintMarks(QPainter& painter, double width, bool skipResting = false) const;
    // Every tick at its rest height and alpha.
    void paintRestingTicks(QPainter& painter, double width) const;
    void paintLabels(QPainter& painter, double width) const;
};

}  // namespace library

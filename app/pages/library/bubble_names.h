#pragma once

// The names under the artist cloud's bubbles, as they are shown: broken into
// at most two lines within the room beside a circle, measured, and held as a
// static text. Kept per name, font and room, so a bubble that comes back into
// view (or another of the same name and size) shares the lines and the text's
// layout, which is made on its first frame at the scale it is drawn at.

#include <QStaticText>
#include <QString>

#include "ui/theme.h"

namespace library {

struct BubbleName {
    // The lines joined by line separators.
    QString shown;
    double width = 0;
    double height = 0;
    QStaticText text;
};

// The name shown in `style` within `room` px on up to `lines` lines. Given
// the lines the cloud's layout broke it into for this style and room
// (BubbleNameExtent::shown, and its width), it is not measured again. For
// the window's thread only.
BubbleName bubbleName(const QString& name, const theme::TextStyle& style, double room, int lines,
                      const QString& shown = {}, double width = 0);
// How many shown names are kept.
int _bubbleNamesKept();

// The name under a circle of the diameter: its type size (15 px from a
// diameter of 140 on, else 13), its style, the room beside the circle it
// may take (the circle and the gap the cloud keeps beside it) and the most
// lines it takes.
double bubbleNameSize(int diameter);
theme::TextStyle bubbleNameStyle(int diameter);
double bubbleNameRoom(int diameter);
inline constexpr int kBubbleNameLines = 2;
// The lines the name takes under a circle of the diameter, the widest line's
// width and the height of a line. For any thread.
struct BubbleNameExtent {
    int lines = 1;
    double width = 0;
    double lineHeight = 0;
    // The lines joined by line separators.
    QString shown;
};
BubbleNameExtent bubbleNameExtent(const QString& name, int diameter);

}  // namespace library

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

// The name shown in `style` within `room` px on up to `lines` lines. For the
// window's thread only.
BubbleName bubbleName(const QString& name, const theme::TextStyle& style, double room, int lines);

}  // namespace library

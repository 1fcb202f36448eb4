#pragma once

// What the painted track rows of the song lists share: the motion of a row
// (its number cell, its fill, its heart's fade and pop), the small heart
// drawn at that motion, and the names of a row's painted controls.

#include <QColor>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

#include "ui/heart_small.h"
#include "ui/motion.h"
#include "ui/row_index.h"

class AppLocalizations;
class QPainter;
struct RowLayout;

// The motion of one row while it has any.
struct TrackRowCell {
    TrackRowCell(QWidget* owner, const std::function<void()>& onChange, bool playing, bool liked);

    RowIndexCell index;
    // How far the row's fill shows (0..1).
    motion::AnimatedValue<double> fill;
    motion::AnimatedValue<double> heart;
    // How far the play plate over the cover shows (0..1).
    motion::AnimatedValue<double> plate;
    HeartPop pop;
    bool liked;

    // Nothing moves: the row is drawn as at rest.
    bool settled() const;
};

namespace track_row {

// Draws the small heart faded to `fade` (nothing at 0), at the pop's scale,
// shrunk while pressed under the pointer.
void paintHeart(QPainter& painter, const QRectF& box, double fade, bool liked, bool overHeart, bool pressed,
                double popScale, std::optional<QColor> idle = std::nullopt);

// The name of a row's span: the play button and the heart say what a tap
// does (play or pause, like or unlike), a link reads its text.
QString spanName(const AppLocalizations& l10n, const RowLayout& layout, int span, int playSpan, int heartSpan,
                 bool current, bool playing, bool liked);

}  // namespace track_row

#pragma once

// Tells a mouse wheel from a trackpad in Qt's wheel events: a trackpad's
// events come in phases (begin, update, end) or carry a pixel delta; a wheel's
// have neither and count in eighths of a degree. Momentum events that a
// platform sends after a pan are dropped: the pane flings by itself.

#include <QWheelEvent>

namespace now_playing {

struct ScrollInput {
    enum class Kind { none, wheel, pan };
    Kind kind = Kind::none;
    // Wheel: the scroll delta in pixels, positive moving the lines up.
    // Pan: the pan's vertical movement, positive when the content follows the
    // fingers down.
    double dy = 0;
    // The pan ended with this event.
    bool panEnds = false;
};

// Pixels a wheel scrolls per line of the desktop's wheel setting.
inline constexpr double kWheelLinePixels = 20;

ScrollInput scrollInputOf(const QWheelEvent& event);

}  // namespace now_playing

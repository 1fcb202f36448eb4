/*
 * Sorts a wheel event into nothing, a pan or a wheel step, and turns its vertical delta into
 * pixels.
 */
#include "pages/now_playing/scroll_input.h"

#include <QApplication>

namespace now_playing {

namespace {

// One notch of a wheel.
constexpr double kNotch = 120;

double notches(const QWheelEvent& event) { return double(event.angleDelta().y()) / kNotch; }

}  // namespace

ScrollInput scrollInputOf(const QWheelEvent& event)
{
    ScrollInput input;
    const Qt::ScrollPhase phase = event.phase();
    if (phase == Qt::ScrollMomentum) return input;
    const bool trackpad = phase != Qt::NoScrollPhase || !event.pixelDelta().isNull();
    if (trackpad) {
        input.dy = !event.pixelDelta().isNull() ? double(event.pixelDelta().y())
                                                : notches(event) * QApplication::wheelScrollLines() * kWheelLinePixels;
        // An end event without movement keeps kind none but still sets panEnds, so a caller has to
        // read both.
        input.panEnds = phase == Qt::ScrollEnd;
        input.kind = input.dy != 0 ? ScrollInput::Kind::pan : ScrollInput::Kind::none;
        return input;
    }
    // The sign flips for a wheel only: one notch up at 3 lines gives -1 * 3 * 20 = -60.
    input.dy = -notches(event) * QApplication::wheelScrollLines() * kWheelLinePixels;
    if (input.dy != 0) input.kind = ScrollInput::Kind::wheel;
    return input;
}

}  // namespace now_playing

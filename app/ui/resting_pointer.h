#pragma once

// Hover that follows a resting pointer. The window system reports the
// pointer only when it moves; when the content moves under a resting pointer
// (a shelf that slides, a page that scrolls, a tab that changes, the window
// resized) no widget hears that it now lies under the pointer or no longer
// does. After widgets of the pointer's window moved, resized, showed or hid
// (once per turn of the event loop) the window is told the pointer moved to
// where it rests, so that enter, leave and the pointer's moves reach the
// widgets now under it as if it had just moved there; tap targets hovered
// that no longer lie under it let their hover go.

class Tap;

namespace resting_pointer {

// Starts the watch (the first tap target does).
void watch();
// A tap target's hover changed.
void hovered(Tap* tap, bool on);

}  // namespace resting_pointer

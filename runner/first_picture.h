#pragma once

#include <functional>

class QWidget;

namespace runner {

// Runs `work` on the main loop once the shown top-level `window` has been
// exposed and has painted what the exposure asked for, so that the work does
// not hold up the window's first picture. Nothing runs if the window goes
// before it is exposed.
void afterFirstPicture(QWidget* window, std::function<void()> work);

}  // namespace runner

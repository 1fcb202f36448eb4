#pragma once

#include <QIcon>
#include <array>

namespace runner {

// The sizes the application icon is drawn in, square, in pixels.
inline constexpr std::array<int, 7> kAppIconSizes = {16, 24, 32, 48, 64, 128, 256};

// The program's icon (the window class's and the desktop's), drawn from the
// program's own artwork in every size above.
QIcon appIcon();

}  // namespace runner

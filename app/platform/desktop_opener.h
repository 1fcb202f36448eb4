#pragma once

#include "core/external_opener.h"

namespace platform {

// The desktop's own handlers (xdg-open and friends) through QDesktopServices;
// the program installs it with setExternalOpener at start.
ExternalOpener& desktopOpener();

}  // namespace platform

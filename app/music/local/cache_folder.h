#pragma once

#include <QString>

namespace local {

// The program's cache folder for extracted covers and release dates:
// LOCALAPPDATA/Melvanto/Cache when LOCALAPPDATA is set, else Melvanto in the
// user's cache folder (XDG_CACHE_HOME or ~/.cache). Computed at every call,
// not created.
QString cacheFolder();

}  // namespace local

#pragma once

#include <QtGlobal>

namespace files {

// The largest settings or state file read (prefs.json, the search history,
// a plug-in's settings ...): what the program writes there takes kilobytes,
// and a larger file would hold up the start while it is parsed.
inline constexpr qint64 kSettingsReadLimit = qint64(2) * 1024 * 1024;

}  // namespace files

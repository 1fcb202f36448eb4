#pragma once

#include <QString>

namespace version {

// The program's version, set once in the root CMakeLists.txt.
inline constexpr char kAppVersion[] = MELVANTO_VERSION;

inline QString appVersion() { return QString::fromLatin1(kAppVersion); }

// Negative when a is older than b, 0 when equal, positive when a is newer.
// Reads up to three dotted numbers after an optional "v"/"V"; a pre-release or
// build suffix ("-beta.1", "+42") and a fourth number do not count.
int compareVersions(const QString& a, const QString& b);

}  // namespace version

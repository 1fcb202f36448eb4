#pragma once

#include <QString>
#include <optional>

// Path rules for what a package brings in from outside: archive entry names,
// module specifiers and manifest paths.
namespace plugin {

// Backslashes become "/" and the path is normalized with "/" rules
// ("a/./b/../c" -> "a/c"); a path that climbs above its start keeps its
// leading "..".
QString normalizedSlashed(const QString& path);

// The path `relative` names inside `root`, or none when it begins with "/",
// when one of its "/"- or backslash-separated parts is ".." or holds a ":"
// (a drive), or when it does not end up strictly inside root.
std::optional<QString> _inside(const QString& root, const QString& relative);

// Whether `path` lies strictly inside `root` (both normalized, no file-system
// look-ups).
bool strictlyInside(const QString& root, const QString& path);

}  // namespace plugin

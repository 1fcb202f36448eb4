#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Finding a program by its bare name the way the system's shell would, without
// running a shell. Linux has no PATHEXT: a name is looked up exactly as given.
namespace platform {

// The folders of PATH, split at ":", in order and each once. Empty and
// relative entries (which would mean the current folder) are left out.
QStringList searchPath();

// A regular file (after following links) that this user may execute.
bool isProgramFile(const QString& path);

// The first "<folder>/<name>" of searchPath() that is a program file, or none.
std::optional<QString> findOnPath(const QString& name);

}  // namespace platform

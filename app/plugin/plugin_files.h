#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Files that a plug-in's own folder provides (plugin.json, modules, locale
// tables, the icon). The folder is outside input: a file counts only when,
// with every symbolic link resolved, it is a regular file strictly inside the
// folder (itself resolved).
namespace plugin {

// The resolved path of `relative` inside `folder`, or none when it does not
// exist, resolves outside the folder or is not a regular file.
std::optional<QString> pluginFile(const QString& folder, const QString& relative);

// Whether `relative` resolves to something outside `folder`; a path that does
// not exist does not.
bool leadsOutside(const QString& folder, const QString& relative);

// The whole file, through the core's bounded reader (a pipe or a device is
// never waited on). A files::FileError when it is missing, leads out of the
// folder, is no regular file or is larger than maxBytes.
QByteArray readPluginFile(const QString& folder, const QString& relative, qint64 maxBytes);

}  // namespace plugin

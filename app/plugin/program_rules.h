#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

#include "net/proxy.h"

// Which programs a plug-in may start, where they are and what environment
// they get. A command is either a bare name looked up on PATH, or a path
// (it holds "/" or "\"), relative to the plug-in folder unless absolute.
namespace plugin::process {

// The command holds "/" or a backslash.
bool _isPath(const QString& command);
// Every backslash replaced by "/".
QString _unify(const QString& path);

// Whether a manifest pattern allows the command: "*" allows everything; a
// path pattern applies only to path commands and a name pattern only to
// names. Path patterns and path commands are taken from the plug-in folder
// and normalised; in a pattern "*" stands for any run of characters but "/".
// Letter case counts.
bool processAllowed(const QString& command, const QStringList& patterns, const QString& folder);

// A relative path command that ends up outside the plug-in folder, by ".."
// parts or by a symbolic link on the way.
bool leavesFolder(const QString& command, const QString& folder);

// The program file of a command: a path command is the file at that path
// (taken from the plug-in folder); a name is looked up on PATH. None when
// there is no executable regular file. No extension is ever added.
std::optional<QString> findProgram(const QString& command, const QString& folder);

// The environment of a started program: `base` with, when there is a proxy,
// HTTPS_PROXY, HTTP_PROXY and ALL_PROXY (and their lower-case forms) set to
// the proxy wherever neither form is set, and NO_PROXY/no_proxy listing the
// loopback hosts and the proxy's exceptions unless either is set.
QProcessEnvironment childEnvironment(const std::optional<net::HttpProxy>& proxy,
                                     const QProcessEnvironment& base = QProcessEnvironment::systemEnvironment());

}  // namespace plugin::process

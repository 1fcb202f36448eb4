#pragma once

#include <QSet>
#include <QString>

namespace plugin {

// The operations a plug-in's main module exports: the names of exported
// functions, constants and braced export lists, followed through wholesale
// re-exports ("export * from './x.js'") of modules inside `root`, at most 50
// files; only names of plug-in operations are kept. Reads files: fine off the
// main loop.
QSet<QString> exportsOf(const QString& root, const QString& main);

}  // namespace plugin

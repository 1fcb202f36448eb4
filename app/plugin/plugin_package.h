#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <optional>

#include "plugin/plugin_manifest.h"

namespace plugin {

// A fetched plug-in waiting in its staging folder for the user's review.
struct PluginPackage {
    QString root;     // the folder inside the staging folder that holds plugin.json
    QString staging;  // <plug-ins folder>/.staging-<microseconds>; the loader skips it
    PluginManifest manifest;
    QSet<QString> exports;  // plug-in operations the main module exports
    QString origin;         // where it came from, for update checks; "" for a local folder
    QString label;          // a short text of the source for the review
    QString release;        // the release's tag, "" when not a release
    std::optional<QDateTime> published;

    // The reason this program cannot run the plug-in (its minAppVersion is
    // newer than the program), or none.
    std::optional<QString> blocked() const;
    // Deletes the staging folder with everything in it; errors are ignored.
    QCoro::Task<void> discard() const;
};

// The first folder that holds a plugin.json, searched breadth-first from
// `start` and 3 levels below it; folders whose names begin with "." and
// "node_modules" are not entered. Blocking.
std::optional<QString> _findManifest(const QString& start);

// Copies a folder with everything below it, following links and skipping
// what is neither a folder nor a file, and `to` itself when it lies inside
// `from` (a copy never copies itself). A missing `from` is a
// files::FileError. Blocking.
void _copyDir(const QString& from, const QString& to);

}  // namespace plugin

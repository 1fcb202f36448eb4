#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <optional>

#include "core/errors.h"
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

// A symbolic link inside a folder being copied that leads out of it.
class LinkOutsideError : public AppError {
public:
    explicit LinkOutsideError(QString path) : path_(std::move(path)) {}
    // The link, as found in the folder.
    const QString& path() const { return path_; }
    QString text() const override { return QStringLiteral("%1 is a link that leads out of the folder").arg(path_); }

private:
    QString path_;
};

// Copies a folder with everything below it. Links that stay inside `from`
// are followed (a link back to a folder being copied is skipped); a link
// that leads out of it fails the copy with LinkOutsideError, so nothing from
// elsewhere on the disk is taken along. What is neither a folder nor a
// regular file (broken links, pipes, devices) is skipped, and so is `to`
// itself when it lies inside `from` (a copy never copies itself). A missing
// `from` is a files::FileError. Blocking.
void _copyDir(const QString& from, const QString& to);

}  // namespace plugin

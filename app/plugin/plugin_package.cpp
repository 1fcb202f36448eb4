/*
 * Handles a fetched plug-in while it waits in its staging folder: finds the folder with the
 * manifest, copies folder trees, checks the required program version and deletes the staging
 * folder. Searching and copying block the calling thread, whereas discard hands its deletion to a
 * thread pool. The copy works on canonical paths throughout, which is how it recognises links that
 * lead out, links that loop and its own target.
 */
#include "plugin/plugin_package.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>
#include <algorithm>

#include "core/files.h"
#include "core/version.h"
#include "l10n/l10n.h"

namespace plugin {

namespace {

constexpr int kManifestSearchLevels = 4;  // the start folder and 3 below it

}  // namespace

std::optional<QString> PluginPackage::blocked() const
{
    if (manifest.minAppVersion.isEmpty()) return std::nullopt;
    // An equal version is enough: only a program older than minAppVersion is blocked.
    if (version::compareVersions(version::appVersion(), manifest.minAppVersion) >= 0) return std::nullopt;
    return l10n::L().pluginErrMinAppVersion(manifest.minAppVersion);
}

QCoro::Task<void> PluginPackage::discard() const
{
    // Copied into the coroutine, so the deletion on the other thread does not depend on the
    // package staying alive.
    const QString folder = staging;
    if (folder.isEmpty()) co_return;
    // Named first (docs/coroutines.md).
    // Whatever the staging folder holds, links are removed, never followed.
    const auto remove = [folder] {
        // Errors are caught inside the job, so that none reaches the future awaited below.
        try {
            files::removeTree(folder);
        } catch (const files::FileError&) {}
    };
    QFuture<void> removed = QtConcurrent::run(remove);
    co_await removed;
}

std::optional<QString> _findManifest(const QString& start)
{
    QStringList level{QDir::cleanPath(start)};
    // Each round looks at one whole level before going deeper, so a manifest nearer to the start
    // wins over a deeper one.
    for (int depth = 0; depth < kManifestSearchLevels && !level.isEmpty(); ++depth) {
        // Sorted by full path, so that the choice among several matches on one level does not
        // depend on the order they were listed in.
        std::sort(level.begin(), level.end());
        for (const QString& folder : level) {
            if (QFileInfo(folder + QStringLiteral("/plugin.json")).isFile()) return folder;
        }
        QStringList next;
        for (const QString& folder : level) {
            const QFileInfoList children =
                QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
            for (const QFileInfo& child : children) {
                const QString name = child.fileName();
                if (name.startsWith(QLatin1Char('.')) || name == QLatin1String("node_modules")) continue;
                next.append(child.filePath());
            }
        }
        level = next;
    }
    return std::nullopt;
}

namespace {

// root and own are the canonical paths of the source and the target; chain holds those of the
// folders being copied right now, from the root down to this one.
void copyFolder(const QString& folder, const QString& to, const QString& root, const QString& own, QStringList& chain)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString real = entry.canonicalFilePath();
        if (real.isEmpty()) continue;  // a broken link
        // The added slash keeps a sibling out: with the root /a/plug, the path /a/plug2/x does not
        // count as inside.
        if (entry.isSymLink() && real != root && !real.startsWith(root + QLatin1Char('/')))
            throw LinkOutsideError(entry.filePath());
        if (!own.isEmpty() && (real == own || real.startsWith(own + QLatin1Char('/')))) continue;
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            // Only folders still open above this one are in the chain, so two links to the same
            // finished folder are both copied.
            if (chain.contains(real)) continue;  // a link back up would copy for ever
            files::makeFolder(target);
            chain.append(real);
            copyFolder(entry.filePath(), target, root, own, chain);
            chain.removeLast();
        } else if (entry.isFile()) {
            // QFile::copy refuses to overwrite, so an existing file has to go first.
            QFile::remove(target);
            QFile file(entry.filePath());
            if (!file.copy(target))
                throw files::FileError(QStringLiteral("Copying"), entry.filePath(), file.errorString());
        }
    }
}

}  // namespace

void _copyDir(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isDir())
        throw files::FileError(QStringLiteral("Copying"), from, QStringLiteral("No such folder"));
    // The target must exist before its canonical path is taken below, because Qt gives an empty
    // path for a missing one and the check against copying itself would then be skipped.
    files::makeFolder(to);
    const QString root = QFileInfo(from).canonicalFilePath();
    QStringList chain{root};
    copyFolder(from, to, root, QFileInfo(to).canonicalFilePath(), chain);
}

}  // namespace plugin

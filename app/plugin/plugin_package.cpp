#include "plugin/plugin_package.h"

#include <QCoroFuture>
#include <QDir>
#include <QDirIterator>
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
    if (version::compareVersions(version::appVersion(), manifest.minAppVersion) >= 0) return std::nullopt;
    return l10n::L().pluginErrMinAppVersion(manifest.minAppVersion);
}

QCoro::Task<void> PluginPackage::discard() const
{
    const QString folder = staging;
    if (folder.isEmpty()) co_return;
    // Named first (docs/coroutines.md).
    const auto remove = [folder] { QDir(folder).removeRecursively(); };
    QFuture<void> removed = QtConcurrent::run(remove);
    co_await removed;
}

std::optional<QString> _findManifest(const QString& start)
{
    QStringList level{QDir::cleanPath(start)};
    for (int depth = 0; depth < kManifestSearchLevels && !level.isEmpty(); ++depth) {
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

void _copyDir(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isDir())
        throw files::FileError(QStringLiteral("Copying"), from, QStringLiteral("No such folder"));
    files::makeFolder(to);
    const QString own = QFileInfo(to).canonicalFilePath();
    const QDir source(from);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        const QString real = entry.canonicalFilePath();
        if (real == own || real.startsWith(own + QLatin1Char('/'))) continue;
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(entry.filePath());
        if (entry.isDir()) {
            files::makeFolder(target);
        } else if (entry.isFile()) {
            files::makeFolder(QFileInfo(target).path());
            QFile::remove(target);
            QFile file(entry.filePath());
            if (!file.copy(target))
                throw files::FileError(QStringLiteral("Copying"), entry.filePath(), file.errorString());
        }
    }
}

}  // namespace plugin

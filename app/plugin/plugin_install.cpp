// Putting a reviewed package in place of the plug-in's old folder.
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <filesystem>

#include "core/files.h"
#include <QCoroFuture>

#include "plugin/off_loop.h"
#include "plugin/plugin_installer.h"

namespace plugin {

namespace {

void renameFolder(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(from.toStdString(), to.toStdString(), error);
    if (error) throw files::FileError(QStringLiteral("Moving"), from, QString::fromLocal8Bit(error.message().c_str()));
}

bool existsOrLinks(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

struct MovedAside {
    QString original;
    QString aside;
};

// Moves a folder beside itself under a hidden name, which the plug-in loader
// skips, so it can come back.
MovedAside moveAside(const QString& folder)
{
    const QFileInfo info(folder);
    const qint64 micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    QString aside;
    int attempt = 0;
    do {
        aside = info.path() + QStringLiteral("/.replaced-") + info.fileName() + QLatin1Char('-') +
                QString::number(micros + attempt++);
    } while (existsOrLinks(aside));
    renameFolder(folder, aside);
    return {folder, aside};
}

void putInPlace(const QString& root, const QString& target, const std::optional<QString>& existing)
{
    QList<MovedAside> moved;
    try {
        for (const std::optional<QString>& folder : {existing, std::optional<QString>(target)}) {
            if (!folder || !existsOrLinks(*folder)) continue;
            moved.append(moveAside(QDir::cleanPath(*folder)));
        }
        try {
            renameFolder(root, target);
        } catch (const files::FileError&) {
            // Another file system, for example: copy instead.
            try {
                _copyDir(root, target);
            } catch (...) {
                files::removeTree(target);
                throw;
            }
        }
    } catch (...) {
        for (auto it = moved.crbegin(); it != moved.crend(); ++it) {
            try {
                renameFolder(it->aside, it->original);
            } catch (const files::FileError& error) {
                qWarning().noquote() << QStringLiteral("plugin install: ") + error.text();
            }
        }
        throw;
    }
    // A plug-in folder may be a link to a developer's working copy: the link
    // goes, what it leads to stays.
    for (const MovedAside& old : moved) {
        try {
            files::removeTree(old.aside);
        } catch (const files::FileError& error) {
            qWarning().noquote() << QStringLiteral("plugin install: ") + error.text();
        }
    }
}

}  // namespace

QCoro::Task<QString> installPlugin(PluginPackage package, QString pluginsDir, std::optional<QString> existing)
{
    const QString target = QDir::cleanPath(pluginsDir) + QLatin1Char('/') + package.manifest.info.id;
    // Locals, not parameters, go into the lambda (see plugin_installer.cpp).
    const QString root = package.root;
    const std::optional<QString> old = existing;
    const auto work = [root, target, old] { putInPlace(root, target, old); };
    QFuture<WorkOutcome<void>> done = offMainLoop(work);
    (co_await done).take();
    co_await package.discard();
    co_return target;
}

}  // namespace plugin

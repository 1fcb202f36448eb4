#include <QDir>
#include <QStandardPaths>

#include "platform/font_change_watcher.h"

namespace platform {

FontChangeWatcher::FontChangeWatcher(QStringList folders, std::chrono::milliseconds settle, QObject* parent)
    : QObject(parent)
{
    if (folders.isEmpty()) folders = systemFontFolders();
    for (const QString& folder : folders)
        if (QDir(folder).exists()) watcher_.addPath(folder);
    settle_.setSingleShot(true);
    settle_.setInterval(settle);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&settle_, &QTimer::timeout, this, &FontChangeWatcher::fontsChanged);
}

QStringList FontChangeWatcher::systemFontFolders()
{
    // fontconfig's usual folders; a font is installed by adding a file (or a
    // folder of files) to one of them.
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    folders << QStringLiteral("/usr/share/fonts") << QStringLiteral("/usr/local/share/fonts")
            << QDir::home().filePath(QStringLiteral(".fonts"));
    folders.removeDuplicates();
    return folders;
}

}  // namespace platform

/*
 * Resolves a bare program name to the first executable file in PATH's folders, reading PATH afresh
 * on each lookup.
 */
#include "platform/program_lookup.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace platform {

QStringList searchPath()
{
    QStringList folders;
    for (const QString& entry : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(entry) || folders.contains(entry)) continue;
        folders.append(entry);
    }
    return folders;
}

bool isProgramFile(const QString& path)
{
    const QFileInfo info(path);
    // The file test is needed because folders usually pass the X_OK check too.
    return info.isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

std::optional<QString> findOnPath(const QString& name)
{
    // A name with a slash is already a path, so PATH does not apply.
    if (name.isEmpty() || name.contains(u'/')) return std::nullopt;
    for (const QString& folder : searchPath()) {
        const QString candidate = QDir::cleanPath(folder + u'/' + name);
        if (isProgramFile(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace platform

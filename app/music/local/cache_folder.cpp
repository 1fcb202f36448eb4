/*
 * Builds the cache path as text from the environment: an empty LOCALAPPDATA counts as unset, and
 * cleanPath removes doubled or trailing slashes.
 */
#include "music/local/cache_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace local {

QString cacheFolder()
{
    const QString localAppData = qEnvironmentVariable("LOCALAPPDATA");
    if (!localAppData.isEmpty()) return QDir::cleanPath(localAppData + QStringLiteral("/Melvanto/Cache"));
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/Melvanto"));
}

}  // namespace local

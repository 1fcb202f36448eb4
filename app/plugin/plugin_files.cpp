/*
 * Resolves a plug-in's relative paths through symbolic links and compares the result with the
 * folder's own resolved path. Lookup, outside test and reading share the same helpers, so they
 * agree on what lies inside.
 */
#include "plugin/plugin_files.h"

#include <QFileInfo>

#include "core/files.h"

namespace plugin {

namespace {

// The resolved path, or "" when nothing is there (a broken link included).
QString resolved(const QString& folder, const QString& relative)
{
    return QFileInfo(folder + QLatin1Char('/') + relative).canonicalFilePath();
}

bool strictlyBelow(const QString& root, const QString& path)
{
    // The slash in the prefix keeps siblings out: with root /p/a, /p/a/x passes, while /p/ab/x and
    // /p/a itself fail.
    return !root.isEmpty() && path.startsWith(root + QLatin1Char('/'));
}

}  // namespace

std::optional<QString> pluginFile(const QString& folder, const QString& relative)
{
    const QString real = resolved(folder, relative);
    if (!strictlyBelow(QFileInfo(folder).canonicalFilePath(), real) || !QFileInfo(real).isFile()) return std::nullopt;
    return real;
}

bool leadsOutside(const QString& folder, const QString& relative)
{
    const QString real = resolved(folder, relative);
    return !real.isEmpty() && !strictlyBelow(QFileInfo(folder).canonicalFilePath(), real);
}

QByteArray readPluginFile(const QString& folder, const QString& relative, qint64 maxBytes)
{
    const QString path = folder + QLatin1Char('/') + relative;
    const QString real = resolved(folder, relative);
    // Tested before containment, because an empty path would fail that test too and a missing file
    // would be reported as leading out.
    if (real.isEmpty())
        throw files::FileError(QStringLiteral("Opening"), path, QStringLiteral("No such file or directory"));
    if (!strictlyBelow(QFileInfo(folder).canonicalFilePath(), real))
        throw files::FileError(QStringLiteral("Reading"), path, QStringLiteral("leads out of the plug-in folder"));
    // The resolved path: a link swapped in meanwhile is not followed again.
    return files::readAll(real, maxBytes);
}

}  // namespace plugin

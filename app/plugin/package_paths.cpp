/*
 * Normalizes paths and confines them to a root by working on the text alone. _inside rejects or
 * drops parts one by one, joins the rest to the root, and has strictlyInside confirm the result.
 */
#include "plugin/package_paths.h"

#include <QDir>
#include <QRegularExpression>

namespace plugin {

QString normalizedSlashed(const QString& path)
{
    QString slashed = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (slashed.isEmpty()) return slashed;
    QString clean = QDir::cleanPath(slashed);
    if (clean == QLatin1String(".")) return {};
    return clean;
}

bool strictlyInside(const QString& root, const QString& path)
{
    const QString base = QDir::cleanPath(root);
    const QString clean = QDir::cleanPath(path);
    // The closing "/" keeps "/a/bc" from counting as inside "/a/b"; a root of "/" already has it.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return clean.size() > prefix.size() && clean.startsWith(prefix);
}

std::optional<QString> _inside(const QString& root, const QString& relative)
{
    if (relative.startsWith(QLatin1Char('/')) || relative.startsWith(QLatin1Char('\\'))) return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList kept;
    for (const QString& part : relative.split(separators)) {
        if (part == QLatin1String("..") || part.contains(QLatin1Char(':'))) return std::nullopt;
        if (part.isEmpty() || part == QLatin1String(".")) continue;
        kept.append(part);
    }
    // Input such as "" or "./" names the root itself, which is not a path inside it.
    if (kept.isEmpty()) return std::nullopt;
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + kept.join(QLatin1Char('/')));
    if (!strictlyInside(root, joined)) return std::nullopt;
    return joined;
}

}  // namespace plugin

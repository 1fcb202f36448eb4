/*
 * Turns link text into an owner, a repository and, where the link gives them, a tag, ref or
 * sub-folder. Shorthand and text without a scheme are first completed to a full address; the host
 * is then checked against the web base, and the path segments are read by position. A link shape
 * not handled here gives none, not a partial result.
 */
#include "plugin/github_ref.h"

#include <QRegularExpression>

namespace plugin {

namespace {

// The web base's host, with ":port" when it names a port of its own.
QString authorityOf(const QUrl& webBase)
{
    const QString host = webBase.host().toLower();
    return webBase.port() < 0 ? host : host + QLatin1Char(':') + QString::number(webBase.port());
}

bool isWebHost(const QUrl& url, const QUrl& webBase)
{
    const QString host = url.host().toLower();
    const QString web = webBase.host().toLower();
    if (host != web && host != QLatin1String("www.") + web) return false;
    // A base without a port takes a link with any port; a base with one needs the same port
    // written in the link.
    return webBase.port() < 0 || url.port() == webBase.port();
}

}  // namespace

std::optional<GitHubRef> parseGitHub(const QString& link, const QUrl& webBase)
{
    QString text = link.trimmed();
    static const QRegularExpression shorthand(QStringLiteral("^[\\w-]+/[\\w.-]+$"));
    if (shorthand.match(text).hasMatch()) text = authorityOf(webBase) + QLatin1Char('/') + text;
    if (!text.contains(QLatin1String("://"))) text = QStringLiteral("https://") + text;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !isWebHost(url, webBase)) return std::nullopt;

    QStringList segments;
    for (const QString& segment : url.path(QUrl::FullyDecoded).split(QLatin1Char('/'))) {
        // Empty pieces are dropped, so "/owner/repo/" still counts as two segments.
        if (!segment.isEmpty()) segments.append(segment);
    }
    if (segments.size() < 2) return std::nullopt;
    GitHubRef ref;
    ref.owner = segments[0];
    ref.repo = segments[1];
    if (ref.repo.endsWith(QLatin1String(".git"))) ref.repo.chop(4);
    if (ref.repo.isEmpty()) return std::nullopt;
    if (segments.size() == 2) return ref;

    const QString kind = segments[2];
    if (kind == QLatin1String("tree") && segments.size() >= 4) {
        ref.ref = segments[3];
        ref.path = segments.mid(4).join(QLatin1Char('/'));
        return ref;
    }
    if (kind == QLatin1String("blob") && segments.size() >= 5) {
        ref.ref = segments[3];
        QStringList rest = segments.mid(4);
        // A link to the manifest itself names its folder: "blob/main/x/plugin.json" gives path
        // "x", and one at the top gives "". At least five segments means `rest` is not empty here.
        if (rest.last() == QLatin1String("plugin.json")) rest.removeLast();
        ref.path = rest.join(QLatin1Char('/'));
        return ref;
    }
    if (kind == QLatin1String("releases")) {
        if (segments.size() >= 5 && segments[3] == QLatin1String("tag")) {
            ref.tag = segments[4];
            return ref;
        }
        if (segments.size() == 3 || (segments.size() == 4 && segments[3] == QLatin1String("latest"))) return ref;
    }
    return std::nullopt;
}

}  // namespace plugin

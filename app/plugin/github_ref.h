#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace plugin {

// A parsed link to a repository on the code host.
struct GitHubRef {
    QString owner;
    QString repo;
    std::optional<QString> tag;  // the release with this tag
    std::optional<QString> ref;  // a branch or commit, from a tree or blob link
    QString path;                // the sub-folder that holds the plug-in, "" for none

    QString slug() const { return owner + QLatin1Char('/') + repo; }
    bool operator==(const GitHubRef&) const = default;
};

// Reads a link to the code host whose web site is `webBase` (its host is
// also accepted with a leading "www."): "owner/repo", a repository, its
// releases page, a release tag, a tree or blob link. None for anything else.
std::optional<GitHubRef> parseGitHub(const QString& link, const QUrl& webBase);

}  // namespace plugin

#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "core/errors.h"
#include "music/models.h"
#include "net/local_address.h"

namespace plugin {

// plugin.json could not be used: its message says why, in the current
// message table's words.
class ManifestError : public AppError {
public:
    explicit ManifestError(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }
    QString text() const override { return QStringLiteral("FormatException: ") + message_; }

private:
    QString message_;
};

// The parsed and checked plugin.json of a plug-in folder.
struct PluginManifest {
    SourceInfo info;
    QString main = QStringLiteral("index.js");  // normalized relative path
    QString minAppVersion;
    QStringList network;   // host patterns as written
    QStringList programs;  // ["*"] for "process": true
    QString description;
    QString author;
    QString icon;  // "" or a normalized relative path

    // A manifest file larger than this is refused (a plug-in folder is
    // outside input).
    static constexpr qsizetype maxFileSize = 1024 * 1024;

    // Throws ManifestError with the first rule the text breaks.
    static PluginManifest parse(const QByteArray& text);
    // Reads <folder>/plugin.json (a files::FileError when it cannot be read:
    // missing, no regular file, or a link that leads out of the folder) and
    // parses it; a main module or icon that a symbolic link leads out of the
    // folder is refused like a path that goes up.
    static PluginManifest read(const QString& folder);
    // The file's text as read by read(); a file over the size cap is a
    // ManifestError.
    static QByteArray readText(const QString& folder);
};

// The path rule for main and icon: relative, no ".." part, no ":" anywhere.
bool _safeRelative(const QString& path);

// The URL stored in a setting, or none when the setting is empty or no URL
// with a host.
using SettingUrlLookup = std::function<std::optional<QUrl>(const QString& key)>;
// The host part of the URL stored in a setting, or none.
using SettingHostLookup = std::function<std::optional<QString>(const QString& key)>;

// Whether a network host matches one of the patterns: "*" (any host),
// "*.domain" (below the domain, not the domain itself), "{setting:KEY}" (the
// host of the URL in that setting) or an exact host. Case does not matter.
bool hostAllowed(const QString& host, const QStringList& patterns, const SettingHostLookup& lookup);

using net::isLocalAddress;
using net::isLocalHost;

// Whether a pattern names the address's host itself: the host ("localhost",
// "127.0.0.1"), the host with the address's port ("localhost:8080", an IPv6
// host in brackets), or a setting whose URL has that host and port. "*" and
// "*.domain" never do.
bool namesExplicitly(const QUrl& url, const QStringList& patterns, const SettingUrlLookup& lookup);

// The network permission for a whole address. A host on this computer (see
// isLocalHost) must be named explicitly (namesExplicitly); any other follows
// hostAllowed. A name that resolves to a local address is the caller's to
// check, against namesExplicitly, with the addresses it connects to.
bool addressAllowed(const QUrl& url, const QStringList& patterns, const SettingUrlLookup& lookup);

}  // namespace plugin

#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "core/errors.h"
#include "music/models.h"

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
    // Reads <folder>/plugin.json (a files::FileError when it cannot be read)
    // and parses it; a main module or icon that a symbolic link leads out of
    // the folder is refused like a path that goes up.
    static PluginManifest read(const QString& folder);
    // The file's text as read by read(), size cap included.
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

// Loopback and link-local hosts ("localhost", 127.0.0.0/8, ::1, 169.254.0.0/16,
// fe80::/10).
bool isLocalHost(const QString& host);

// The network permission for a whole address. A public host follows
// hostAllowed. A loopback or link-local host must be named with its port: a
// pattern "host:port" (an IPv6 host in brackets) or a setting whose URL has
// that host and port; "*" and "*.domain" never reach it.
bool addressAllowed(const QUrl& url, const QStringList& patterns, const SettingUrlLookup& lookup);

}  // namespace plugin

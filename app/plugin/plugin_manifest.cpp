/*
 * Turns the text of a plug-in's plugin.json into a checked PluginManifest and decides which
 * network addresses its host patterns cover. A folder goes through readText, which caps the size,
 * then parse, which applies the rules that need only the text, and last through the link checks in
 * read, which need the folder itself. An address goes through addressAllowed, which sends local
 * hosts to namesExplicitly and all others to hostAllowed. Nothing is kept between calls except the
 * compiled regular expressions, and settings come in through the caller's lookup.
 */
#include "plugin/plugin_manifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>

#include "core/files.h"
#include "core/lenient.h"
#include "l10n/l10n.h"
#include "net/local_address.h"
#include "plugin/plugin_files.h"

namespace plugin {

using net::bareHost;

namespace {

// A text of exactly 64 levels still passes, since parse refuses only what is deeper.
constexpr int maxNesting = 64;

// The deepest nesting of arrays and objects in a JSON text, strings skipped.
// The parser would accept any depth; a hostile file must not get that far.
int nestingOf(const QByteArray& text)
{
    // The text {"a":[1]} raises depth to 1 at the brace and 2 at the bracket, so the result is 2.
    // Unbalanced text is not reported here: a surplus closing bracket just lowers depth, and the
    // parser then rejects the text.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is stepped over, so an escaped quote does not end
            // the string and brackets after it are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

QString parserMessage(const std::exception& error)
{
    // nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
    QString message = QString::fromUtf8(error.what());
    // Only a message that starts with the bracketed prefix is cut, two characters past the closing
    // bracket; any other wording is returned whole.
    const qsizetype close = message.indexOf(QLatin1String("] "));
    if (message.startsWith(QLatin1Char('[')) && close > 0) message = message.mid(close + 2);
    return message;
}

// Backslashes become slashes before the path is cleaned, so that lib\a.js and lib/./a.js both end
// up as lib/a.js.
QString normalized(const QString& path)
{
    QString clean = QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (clean.startsWith(QLatin1String("./"))) clean = clean.mid(2);
    return clean;
}

// Lenient by design of its checks: a value that is no array gives an empty list, and elements that
// are not strings are dropped without an error.
QStringList stringsOf(const Json& list)
{
    QStringList out;
    if (!list.is_array()) return out;
    for (const Json& element : list) {
        if (element.is_string()) out.append(json::toQString(element.get<std::string>()));
    }
    return out;
}

// A value of the wrong type counts as absent, so "main": 5 gives the fallback index.js instead of
// an error.
QString stringOr(const Json& value, const QString& fallback)
{
    return value.is_string() ? json::toQString(value.get<std::string>()) : fallback;
}

// Accepts both a plain string and an object with a "name"; anything else gives an empty author.
QString authorOf(const Json& value)
{
    if (value.is_string()) return json::toQString(value.get<std::string>()).trimmed();
    if (value.is_object()) return stringOr(models::field(value, "name"), {}).trimmed();
    return {};
}

// The anchors make the whole pattern a setting reference: {setting:server} captures server, while
// x{setting:server} is compared as an ordinary host.
const QRegularExpression& settingPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\{setting:([^{}]+)\\}$"));
    return re;
}

}  // namespace

bool _safeRelative(const QString& path)
{
    const QString slashed = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (slashed.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(slashed)) return false;
    // Whole parts are compared, so a/../b is refused and a..b.js is accepted. The colon rule also
    // refuses drive letters such as C:. An empty path passes, which is why the callers check for
    // an extension or for emptiness themselves.
    for (const QString& part : slashed.split(QLatin1Char('/'))) {
        if (part == QLatin1String("..") || part.contains(QLatin1Char(':'))) return false;
    }
    return true;
}

PluginManifest PluginManifest::parse(const QByteArray& text)
{
    const auto& L = l10n::L();
    // The size and nesting limits come before the parser, so that it only gets input bounded in
    // both. A text of exactly 1048576 bytes is still accepted.
    if (text.size() > maxFileSize)
        throw ManifestError(L.pluginErrManifestJson(QStringLiteral("the file is larger than 1 MiB")));
    if (nestingOf(text) > maxNesting)
        throw ManifestError(L.pluginErrManifestJson(QStringLiteral("nested more than 64 levels deep")));
    Json root;
    try {
        root = json::parse(text);
    } catch (const std::exception& error) {
        throw ManifestError(L.pluginErrManifestJson(parserMessage(error)));
    }
    if (!root.is_object()) throw ManifestError(L.pluginErrManifestObject());

    PluginManifest m;
    m.info = SourceInfo::fromJson(root);
    // The id becomes a folder name below the data root in PluginSource::start, so it may hold no
    // slash and may not begin with a dot.
    static const QRegularExpression idRule(QStringLiteral("^[a-z0-9][a-z0-9._-]{0,63}$"));
    if (!idRule.match(m.info.id).hasMatch()) throw ManifestError(L.pluginErrManifestIdChars(m.info.id));
    // The pattern above would accept this id, so it needs a refusal of its own.
    if (m.info.id == QLatin1String("local")) throw ManifestError(L.pluginErrManifestIdLocal());
    if (m.info.name.isEmpty()) throw ManifestError(L.pluginErrManifestNoName());

    const QString main = stringOr(models::field(root, "main"), QStringLiteral("index.js"));
    static const QRegularExpression mainRule(QStringLiteral("\\.(m?js)$"));
    // The rules are applied to the path as written; the normalized form is stored only at the end.
    // The extension is case-sensitive here, unlike the icon's, so index.JS is refused.
    if (!_safeRelative(main) || !mainRule.match(main).hasMatch()) throw ManifestError(L.pluginErrManifestMain(main));

    const QString icon = stringOr(models::field(root, "icon"), {}).trimmed();
    static const QRegularExpression iconRule(QStringLiteral("\\.(png|jpe?g|webp)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // An icon is optional: only a non-empty one has to meet the rules.
    if (!icon.isEmpty() && (!_safeRelative(icon) || !iconRule.match(icon).hasMatch()))
        throw ManifestError(L.pluginErrManifestIcon(icon));

    const Json& permissions = models::_map(models::field(root, "permissions"));
    m.network = stringsOf(models::field(permissions, "network"));
    const Json& process = models::field(permissions, "process");
    // true becomes the single entry "*", a list keeps its strings, and false or any other type
    // ends as an empty list, which means no programs.
    m.programs = process.is_boolean() && process.get<bool>() ? QStringList{QStringLiteral("*")} : stringsOf(process);

    m.minAppVersion = stringOr(models::field(root, "minAppVersion"), {});
    m.description = stringOr(models::field(root, "description"), {}).trimmed();
    m.author = authorOf(models::field(root, "author"));
    m.main = normalized(main);
    m.icon = icon.isEmpty() ? QString() : normalized(icon);
    return m;
}

QByteArray PluginManifest::readText(const QString& folder)
{
    const QString name = QStringLiteral("plugin.json");
    // A regular file inside the folder only: a link to a file elsewhere or a
    // pipe is not read (a pipe would never answer).
    const std::optional<QString> file = pluginFile(folder, name);
    // When pluginFile finds nothing this check is passed over, and the error comes from
    // readPluginFile below.
    if (file && QFileInfo(*file).size() > maxFileSize)
        throw ManifestError(l10n::L().pluginErrManifestJson(QStringLiteral("the file is larger than 1 MiB")));
    return readPluginFile(folder, name, maxFileSize);
}

PluginManifest PluginManifest::read(const QString& folder)
{
    PluginManifest m = parse(readText(folder));
    const auto& L = l10n::L();
    // A missing file is the installer's and the loader's concern.
    if (leadsOutside(folder, m.main)) throw ManifestError(L.pluginErrManifestMain(m.main));
    if (!m.icon.isEmpty() && leadsOutside(folder, m.icon)) throw ManifestError(L.pluginErrManifestIcon(m.icon));
    return m;
}

bool hostAllowed(const QString& host, const QStringList& patterns, const SettingHostLookup& lookup)
{
    const QString h = host.toLower();
    // An empty host matches nothing, not even "*".
    if (h.isEmpty()) return false;
    for (const QString& written : patterns) {
        const QString trimmed = written.trimmed();
        const QString pattern = trimmed.toLower();
        if (pattern == QLatin1String("*")) return true;
        // Matched on the text before lower-casing, because the captured key is handed to the
        // lookup and must keep its case.
        const auto setting = settingPattern().match(trimmed);
        if (setting.hasMatch()) {
            // Without a lookup, or with an empty setting, the pattern matches no host and the loop
            // goes on to the next one.
            const std::optional<QString> settingHost = lookup ? lookup(setting.captured(1)) : std::nullopt;
            if (settingHost && !settingHost->isEmpty() && settingHost->toLower() == h) return true;
            continue;
        }
        if (pattern.startsWith(QLatin1String("*."))) {
            // mid(1) keeps the dot: *.example.com becomes .example.com, which matches
            // api.example.com but neither example.com nor myexample.com.
            if (h.endsWith(pattern.mid(1))) return true;
            continue;
        }
        if (pattern == h) return true;
    }
    return false;
}

bool namesExplicitly(const QUrl& url, const QStringList& patterns, const SettingUrlLookup& lookup)
{
    const QString host = bareHost(url.host());
    if (host.isEmpty()) return false;
    const int port = url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80);
    // An IPv6 host holds colons itself, so it needs brackets before the port: ::1 with port 8080
    // becomes [::1]:8080.
    const QString bracketed = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    const QString hostPort = bracketed + QLatin1Char(':') + QString::number(port);
    for (const QString& written : patterns) {
        const QString trimmed = written.trimmed();
        const auto setting = settingPattern().match(trimmed);
        if (setting.hasMatch()) {
            const std::optional<QUrl> settingUrl = lookup ? lookup(setting.captured(1)) : std::nullopt;
            if (!settingUrl) continue;
            const int settingPort =
                settingUrl->port(settingUrl->scheme().toLower() == QLatin1String("https") ? 443 : 80);
            if (bareHost(settingUrl->host()) == host && settingPort == port) return true;
            continue;
        }
        const QString pattern = trimmed.toLower();
        // A pattern without a port covers every port of its host; one with a port covers that port
        // alone.
        if (pattern == hostPort || bareHost(pattern) == host) return true;
    }
    return false;
}

bool addressAllowed(const QUrl& url, const QStringList& patterns, const SettingUrlLookup& lookup)
{
    const QString host = bareHost(url.host());
    if (isLocalHost(host)) return namesExplicitly(url, patterns, lookup);
    // Adapts the URL lookup to the host lookup that hostAllowed expects. The port is dropped here,
    // so for a host that is not local a setting covers all its ports.
    return hostAllowed(host, patterns, [&](const QString& key) -> std::optional<QString> {
        const std::optional<QUrl> settingUrl = lookup ? lookup(key) : std::nullopt;
        if (!settingUrl) return std::nullopt;
        return bareHost(settingUrl->host());
    });
}

}  // namespace plugin

/*
 * Converts the MCP settings between JSON and a plain value, and renders the two client
 * configurations built from them. Both fromJson and copyWith pass an incoming port through
 * clampPort, which keeps it in range. The HTTP and the bridge configuration share one "mcpServers"
 * wrapper, and each carries the token only when sendsToken() holds.
 */
#include "state/mcp_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QHashFunctions>
#include <QRandomGenerator>
#include <algorithm>

#include "core/lenient.h"

namespace {

// Taking qint64 lets an oversized number be clamped before it is narrowed to int: 80 becomes 1024
// and 70000 becomes 65535.
int clampPort(qint64 port) { return int(std::clamp<qint64>(port, McpConfig::minPort, McpConfig::maxPort)); }

int readPort(const Json& value)
{
    if (value.is_number()) return clampPort(models::_i(value));
    if (value.is_null()) return McpConfig::defaultPort;
    bool ok = false;
    // Text that is no whole decimal number, or one too large for 64 bits, clears ok and gives the
    // default port; a readable number out of range is clamped instead.
    const qint64 parsed = models::textForm(value).trimmed().toLongLong(&ok, 10);
    return ok ? clampPort(parsed) : McpConfig::defaultPort;
}

Json serversBlock(Json server)
{
    Json servers = Json::object();
    servers["melvanto"] = std::move(server);
    Json root = Json::object();
    root["mcpServers"] = std::move(servers);
    return root;
}

QString indented(const Json& value) { return json::toQString(value.dump(2)); }

// The bridge program ships in bin/ inside the program's folder; the client
// starts it directly.
QString bridgeProgramPath()
{
    // applicationDirPath() needs an application object; without one the result is the relative
    // path.
    const QString base = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return base.isEmpty() ? QStringLiteral("bin/mlv_mcp_bridge")
                          : QDir(base).filePath(QStringLiteral("bin/mlv_mcp_bridge"));
}

}  // namespace

McpConfig McpConfig::fromJson(const Json& value)
{
    McpConfig config;
    if (!value.is_object()) return config;
    config.port = readPort(models::field(value, "port"));
    config.enabled = models::_b(models::field(value, "enabled"));
    config.readOnly = models::_b(models::field(value, "readOnly"));
    config.requireAuth = models::_b(models::field(value, "requireAuth"));
    const Json& lazy = models::field(value, "lazyLoading");
    // Only a JSON false turns lazy loading off; null, 0 or the text "false" leaves it on, which is
    // also the member's default.
    config.lazyLoading = !(lazy.is_boolean() && !lazy.get<bool>());
    const Json& token = models::field(value, "token");
    config.token = token.is_string() ? json::toQString(token.get_ref<const std::string&>()) : QString();
    return config;
}

Json McpConfig::toJson() const
{
    Json j = Json::object();
    j["enabled"] = enabled;
    j["port"] = port;
    j["lazyLoading"] = lazyLoading;
    j["readOnly"] = readOnly;
    j["requireAuth"] = requireAuth;
    j["token"] = json::toStd(token);
    return j;
}

McpConfig McpConfig::copyWith(const Changes& changes) const
{
    McpConfig copy = *this;
    if (changes.enabled) copy.enabled = *changes.enabled;
    if (changes.lazyLoading) copy.lazyLoading = *changes.lazyLoading;
    // Clamped even when no port is being changed, because port is a public member and may have
    // been assigned out of range.
    copy.port = clampPort(changes.port.value_or(port));
    if (changes.readOnly) copy.readOnly = *changes.readOnly;
    if (changes.requireAuth) copy.requireAuth = *changes.requireAuth;
    if (changes.token) copy.token = *changes.token;
    return copy;
}

QString McpConfig::generateToken()
{
    QString token;
    token.reserve(32);
    for (int i = 0; i < 16; ++i) {
        const quint32 byte = QRandomGenerator::system()->bounded(256u);
        // The zero fill to width 2 makes 10 come out as "0a", so the token has 32 digits whatever
        // the bytes are.
        token += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return token;
}

QString McpConfig::endpointUrl() const { return QStringLiteral("http://127.0.0.1:%1/mcp").arg(port); }

QString McpConfig::httpClientConfigJson() const
{
    Json server = Json::object();
    server["url"] = json::toStd(endpointUrl());
    if (sendsToken()) server["headers"] = Json{{"Authorization", json::toStd(QStringLiteral("Bearer ") + token)}};
    return indented(serversBlock(std::move(server)));
}

QString McpConfig::stdioBridgeConfigJson() const
{
    Json args = Json::array({"--port", std::to_string(port)});
    if (sendsToken()) {
        args.push_back("--token");
        args.push_back(json::toStd(token));
    }
    Json server = Json::object();
    server["command"] = json::toStd(bridgeProgramPath());
    server["args"] = std::move(args);
    return indented(serversBlock(std::move(server)));
}

size_t qHash(const McpConfig& config, size_t seed)
{
    // Hashes the same six fields that the defaulted operator== compares, so equal settings hash
    // alike.
    return qHashMulti(seed, config.enabled, config.port, config.lazyLoading, config.readOnly, config.requireAuth,
                      config.token);
}

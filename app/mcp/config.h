#pragma once

#include <QString>
#include <optional>

#include "json.h"

// The MCP settings, stored under the settings key "mcp".
class McpConfig {
public:
    static constexpr int defaultPort = 18888;
    static constexpr int minPort = 1024;
    static constexpr int maxPort = 65535;

    bool enabled = false;
    int port = defaultPort;  // always within minPort..maxPort
    bool lazyLoading = true;
    bool readOnly = false;
    bool requireAuth = false;
    QString token;

    // Lenient: any value is accepted; what cannot be read takes its default.
    static McpConfig fromJson(const Json& value);
    Json toJson() const;

    struct Changes {
        std::optional<bool> enabled;
        std::optional<bool> lazyLoading;
        std::optional<qint64> port;
        std::optional<bool> readOnly;
        std::optional<bool> requireAuth;
        std::optional<QString> token;
    };
    McpConfig copyWith(const Changes& changes = {}) const;

    // 16 bytes from the system's secure random source as 32 lower-case hex digits.
    static QString generateToken();

    QString endpointUrl() const;
    QString httpClientConfigJson() const;
    QString stdioBridgeConfigJson() const;

    bool operator==(const McpConfig&) const = default;

private:
    bool sendsToken() const { return requireAuth && !token.isEmpty(); }
};

size_t qHash(const McpConfig& config, size_t seed = 0);

#pragma once

#include <QString>
#include <optional>

#include "core/json.h"

// The fields McpConfig::copyWith replaces. Callers name only those
// ({.token = ...}); it lives outside McpConfig because a nested struct's
// member initializers cannot serve copyWith's default argument.
struct McpConfigChanges {
    std::optional<bool> enabled = std::nullopt;
    std::optional<bool> lazyLoading = std::nullopt;
    std::optional<qint64> port = std::nullopt;
    std::optional<bool> readOnly = std::nullopt;
    std::optional<bool> requireAuth = std::nullopt;
    std::optional<QString> token = std::nullopt;
};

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

    using Changes = McpConfigChanges;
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

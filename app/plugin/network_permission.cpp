/*
 * Answers whether an address may be requested and whether it may lead to this computer. Both
 * answers accept the loopback hosts of permitted programs first, on any port, and otherwise test
 * the manifest's patterns, with addresses from the settings at hand.
 */
#include "plugin/network_permission.h"

namespace plugin {

NetworkPermission::NetworkPermission(const PluginManifest& manifest, bool allowPrograms,
                                     QMap<QString, QString> settings)
    : patterns_(manifest.network),
      programsLoopback_(allowPrograms && !manifest.programs.isEmpty()),
      settings_(std::move(settings))
{}

bool NetworkPermission::programsReachLoopback(const QUrl& url) const
{
    const QString host = url.host().toLower();
    return programsLoopback_ &&
           (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1"));
}

SettingUrlLookup NetworkPermission::settingUrls() const
{
    // The look-up holds `this`, so it must not outlive the object. A missing or blank setting
    // gives none.
    return [this](const QString& key) -> std::optional<QUrl> {
        const QUrl url(settings_.value(key).trimmed(), QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
        return url;
    };
}

bool NetworkPermission::allows(const QUrl& url) const
{
    return programsReachLoopback(url) || addressAllowed(url, patterns_, settingUrls());
}

bool NetworkPermission::reachesLocal(const QUrl& url) const
{
    return programsReachLoopback(url) || namesExplicitly(url, patterns_, settingUrls());
}

}  // namespace plugin

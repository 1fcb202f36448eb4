#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

#include "net/reach.h"
#include "plugin/plugin_manifest.h"

namespace plugin {

// A plug-in's network permission: the hosts its manifest declares (a host on
// this computer only when a pattern names it), and the loopback servers of
// its programs once the user allowed it to start them. It holds for the
// script's own requests and for every address the program fetches on the
// plug-in's behalf (covers, streams, the audio cache's copies), at every hop
// of those fetches. A copyable value: the settings are a snapshot, for work
// off the main loop.
class NetworkPermission final : public net::Reach {
public:
    NetworkPermission(const PluginManifest& manifest, bool allowPrograms, QMap<QString, QString> settings);

    // Whether the address may be requested.
    bool allows(const QUrl& url) const override;
    // Whether an allowed address may lead to this computer: its host is
    // named explicitly (a name that resolves to a local address).
    bool reachesLocal(const QUrl& url) const override;

    void setSetting(const QString& key, const QString& value) { settings_[key] = value; }

private:
    // Programs the user allowed may reach the loopback servers they start.
    bool programsReachLoopback(const QUrl& url) const;
    SettingUrlLookup settingUrls() const;

    QStringList patterns_;
    bool programsLoopback_ = false;
    QMap<QString, QString> settings_;
};

}  // namespace plugin

#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "plugin/github_ref.h"
#include "plugin/installer_settings.h"
#include "plugin/plugin_package.h"

namespace plugin {

// Fetches plug-in packages into a staging folder inside the plug-ins folder
// for review, and reads the newest release of a repository. Runs on the main
// loop; every fetch has its own HTTP client and staging folder.
class PluginInstaller {
public:
    explicit PluginInstaller(InstallerSettings settings = {}) : settings_(std::move(settings)) {}
    const InstallerSettings& settings() const { return settings_; }

    // The code host's web domain (with its port when it has one), as the
    // labels of its packages begin.
    QString codeHost() const;

    std::optional<GitHubRef> parseGitHub(const QString& link) const
    {
        return plugin::parseGitHub(link, settings_.webBase);
    }

    // A code-host link (repository, release, tag, tree or blob), a zip
    // archive's address or a plugin.json's address. Fails with InstallError.
    QCoro::Task<PluginPackage> fetchPlugin(QString link, QString pluginsDir) const;
    // A plug-in folder on this computer. Fails with InstallError.
    QCoro::Task<PluginPackage> fetchPluginFromFolder(QString folder, QString pluginsDir) const;
    // The newest release's version without a leading "v", or none; never fails.
    QCoro::Task<std::optional<QString>> latestGitHubVersion(GitHubRef ref) const;

private:
    InstallerSettings settings_;
};

// Moves a reviewed package into <plug-ins folder>/<id> and returns that
// folder. The plug-in's current folder (`existing`, which may have another
// name) and the target are moved aside first and come back when the new copy
// cannot be put in place, so a failed update keeps the old plug-in. File-system
// failures reach the caller as files::FileError.
QCoro::Task<QString> installPlugin(PluginPackage package, QString pluginsDir, std::optional<QString> existing);

}  // namespace plugin

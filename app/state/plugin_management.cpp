/*
 * Fetches, installs, removes and checks plug-in packages, and keeps the preferences in step with
 * the folders on disk. A fetch only yields a package; installing it writes the folder, then the
 * origin and program permission, and then reloads the plug-ins. Uninstalling follows the same
 * order: files first, preferences next, load last, since the load works from both. The update
 * check compares saved origins with installed versions and leaves its findings in pluginUpdates_.
 */
#include <QCoroFuture>
#include <QDir>
#include <algorithm>

#include "core/analytics_events.h"
#include "core/files.h"
#include "core/lifetime.h"
#include "core/version.h"
#include "plugin/off_loop.h"
#include "plugin/plugin_installer.h"
#include "state/app_state.h"

// Installing, removing and updating plug-ins: the hooks around the installer.

using plugin::PluginSource;

namespace {

Json originsJson(const QMap<QString, QString>& origins)
{
    Json map = Json::object();
    for (auto it = origins.cbegin(); it != origins.cend(); ++it) map[json::toStd(it.key())] = json::toStd(it.value());
    return map;
}

// Deletes a folder with everything in it, off the main loop; what the file
// system refuses stays behind without an error. A folder that is a link (a
// developer's working copy) loses the link only.
QCoro::Task<void> removeFolder(QString folder)
{
    // Named values around the wait (docs/coroutines.md).
    const QString path = folder;
    // Runs off the main loop, so it captures a copy of the path and touches no member of the
    // state. Only FileError is swallowed.
    const auto work = [path] {
        try {
            files::removeTree(path);
        } catch (const files::FileError&) {}
    };
    QFuture<plugin::WorkOutcome<void>> done = plugin::offMainLoop(work);
    (co_await done).take();
}

}  // namespace

QCoro::Task<plugin::PluginPackage> AppState::fetchPluginPackage(QString link)
{
    // The installer lives in this coroutine's frame. Awaiting the fetch here keeps it alive until
    // the fetch ends; handing the task straight back would destroy it first.
    const plugin::PluginInstaller installer(options_.installer);
    QCoro::Task<plugin::PluginPackage> fetching = installer.fetchPlugin(link, pluginsDir());
    co_return co_await std::move(fetching);
}

QCoro::Task<plugin::PluginPackage> AppState::fetchPluginFolder(QString folder)
{
    const plugin::PluginInstaller installer(options_.installer);
    QCoro::Task<plugin::PluginPackage> fetching = installer.fetchPluginFromFolder(folder, pluginsDir());
    co_return co_await std::move(fetching);
}

QCoro::Task<void> AppState::installPluginPackage(plugin::PluginPackage package)
{
    const QString id = package.manifest.info.id;
    // The folder to replace: that of a running plug-in with this id, else of a switched-off one. A
    // plug-in that failed to start is in neither list, so its package goes in without a target and
    // is reported as no update.
    std::optional<QString> target;
    for (const std::shared_ptr<PluginSource>& source : plugins_) {
        if (!target && source->id() == id) target = source->dir();
    }
    for (auto it = disabledManifests_.cbegin(); it != disabledManifests_.cend(); ++it) {
        if (!target && it->info.id == id) target = it.key();
    }
    // Judged against the plug-in installed now, before it is replaced.
    const ProgramsOnInstall programs = programsOnInstall(package.manifest);
    const lifetime::Guard alive(this);
    QCoro::Task<QString> installing = plugin::installPlugin(package, pluginsDir(), target);
    co_await std::move(installing);
    // The state may have gone during the wait, so the guard is consulted before members are used
    // again.
    co_await alive;

    analytics::event(QStringLiteral("plugin_install"),
                     {{QStringLiteral("plugin_id"), id},
                      {QStringLiteral("plugin_version"), package.manifest.info.version},
                      {QStringLiteral("is_update"), target ? QStringLiteral("true") : QStringLiteral("false")}});
    QMap<QString, QString> origins = pluginOrigins();
    // A package without an origin also clears the earlier one; otherwise checkPluginUpdates would
    // go on comparing against a place this version did not come from.
    if (!package.origin.isEmpty())
        origins.insert(id, package.origin);
    else
        origins.remove(id);
    Json changes{{"pluginOrigins", originsJson(origins)}};
    // The order of the two tests matters: remove() changes the set and returns true only if the id
    // was in it. With kept it is not called, and without an earlier permission there is nothing to
    // write.
    if (QSet<QString> allowing = allowPrograms(); programs != ProgramsOnInstall::kept && allowing.remove(id))
        changes["allowPrograms"] = json::sortedList(allowing);
    _savePrefs(changes);
    pluginUpdates_.remove(id);
    QCoro::Task<void> load = loadPlugins();
    co_await std::move(load);
}

// Compares the patterns as plain text, without matching one against another. If the installed
// plug-in lists "a" and "b", a package asking for "a" gives kept, and one asking for "a" and "c"
// gives withdrawn. An installed "*" covers whatever the package asks for.
ProgramsOnInstall AppState::programsOnInstall(const plugin::PluginManifest& manifest) const
{
    const QString id = manifest.info.id;
    if (manifest.programs.isEmpty() || !allowPrograms().contains(id)) return ProgramsOnInstall::notAllowed;
    // The optional tells "not found" from "found, but lists no programs": the first ends in
    // notAllowed, the second in withdrawn.
    std::optional<QStringList> allowed;
    for (const std::shared_ptr<PluginSource>& source : plugins_) {
        if (!allowed && source->id() == id) allowed = source->manifest().programs;
    }
    for (const plugin::PluginManifest& disabled : disabledManifests_) {
        if (!allowed && disabled.info.id == id) allowed = disabled.programs;
    }
    // Allowed for a plug-in that is not installed or did not start: what the
    // user saw is not known, so the new one starts off.
    if (!allowed) return ProgramsOnInstall::notAllowed;
    if (allowed->contains(QStringLiteral("*"))) return ProgramsOnInstall::kept;
    const bool more = std::any_of(manifest.programs.cbegin(), manifest.programs.cend(),
                                  [&](const QString& pattern) { return !allowed->contains(pattern); });
    return more ? ProgramsOnInstall::withdrawn : ProgramsOnInstall::kept;
}

QCoro::Task<void> AppState::uninstallPlugin(QString id, QString folder)
{
    const lifetime::Guard alive(this);
    if (_sourceId == id) setSource(QStringLiteral("local"));
    if (!id.isEmpty()) analytics::event(QStringLiteral("plugin_uninstall"), {{QStringLiteral("plugin_id"), id}});
    QCoro::Task<void> removing = removeFolder(folder);
    co_await std::move(removing);
    // With an empty id the path below would be the plugin-data folder itself, and the data of
    // every plug-in would be deleted.
    if (!id.isEmpty()) {
        QCoro::Task<void> removingData = removeFolder(supportDir() + QStringLiteral("/plugin-data/") + id);
        co_await std::move(removingData);
    }
    co_await alive;

    // Read after the waits, so preferences changed while the folders were being deleted are not
    // overwritten with older sets.
    QSet<QString> disabled = _disabledIds();
    QSet<QString> allowing = allowPrograms();
    QMap<QString, QString> origins = pluginOrigins();
    disabled.remove(id);
    allowing.remove(id);
    origins.remove(id);
    _savePrefs(Json{{"disabledPlugins", json::sortedList(disabled)},
                    {"allowPrograms", json::sortedList(allowing)},
                    {"pluginOrigins", originsJson(origins)}});
    pluginUpdates_.remove(id);
    _dropCache(id);
    QCoro::Task<void> load = loadPlugins();
    co_await std::move(load);
}

QCoro::Task<void> AppState::checkPluginUpdates()
{
    if (updatesChecked_) co_return;
    // Set before the first wait, so a second call made while the check runs returns at once. One
    // state checks once.
    updatesChecked_ = true;
    const lifetime::Guard alive(this);

    QMap<QString, QString> installed;
    for (const std::shared_ptr<PluginSource>& source : plugins_)
        installed.insert(source->id(), source->manifest().info.version);
    for (const plugin::PluginManifest& manifest : disabledManifests_)
        installed.insert(manifest.info.id, manifest.info.version);

    const plugin::PluginInstaller installer(options_.installer);
    // A copy of its own, so the iterator stays valid across the waits in the loop.
    const QMap<QString, QString> origins = pluginOrigins();
    for (auto it = origins.cbegin(); it != origins.cend(); ++it) {
        const QString id = it.key();
        const std::optional<plugin::GitHubRef> ref = installer.parseGitHub(it.value());
        // A branch or a file moves with every commit: it has no release to compare.
        if (!ref || ref->ref || !installed.contains(id)) continue;
        QCoro::Task<std::optional<QString>> asking = installer.latestGitHubVersion(*ref);
        const std::optional<QString> latest = co_await std::move(asking);
        co_await alive;
        // A result below 1 means the release is not newer: 1.4.0 against an installed 1.4.0 gives
        // 0 and clears the note, while 1.5.0 is stored. No answer clears it too.
        if (!latest || version::compareVersions(*latest, installed.value(id)) < 1)
            pluginUpdates_.remove(id);
        else
            pluginUpdates_.insert(id, *latest);
    }
    notifyListeners(StateArea::sources);
}

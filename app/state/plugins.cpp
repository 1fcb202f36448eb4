/*
 * Selects the music source, loads the installed plug-ins and passes the interface language on to
 * them. A load closes the running sources, starts what the plug-in folder holds, registers each
 * source under its id and only then replaces the lists that the rest of the state reads. Disabled
 * ids and program permissions come from the preferences at that moment, so callers save before
 * they ask for a load. The end of the file builds the analytics snapshot from the same lists.
 */
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "core/analytics_events.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/lenient.h"
#include "core/lifetime.h"
#include "core/shutdown_work.h"
#include "l10n/l10n.h"
#include "music/source.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_locale.h"
#include "state/app_state.h"

// Which source is selected, and the loading of every installed plug-in.

using plugin::PluginSource;

namespace {

// A settings list of ids; anything but a list counts as none.
QSet<QString> idSet(const Json& value)
{
    QSet<QString> ids;
    if (!value.is_array()) return ids;
    for (const Json& element : value) ids.insert(models::textForm(element));
    return ids;
}

}  // namespace

QSet<QString> AppState::_disabledIds() { return idSet(models::field(_prefs(), "disabledPlugins")); }

QSet<QString> AppState::allowPrograms() { return idSet(models::field(_prefs(), "allowPrograms")); }

QMap<QString, QString> AppState::pluginOrigins() { return models::textMap(models::field(_prefs(), "pluginOrigins")); }

QString AppState::pluginsDir() { return supportDir() + QStringLiteral("/plugins"); }

plugin::PluginLogCallback AppState::pluginLog(const QString& folder) const
{
    // The name is captured by value because the callback outlives this call. It is the last part
    // of the path: "/x/plugins/demo" logs as "demo".
    return [name = QFileInfo(folder).fileName()](const QString& level, const QString& message) {
        qDebug().noquote() << QStringLiteral("[plugin ") + name + QStringLiteral("] ") + level + QStringLiteral(": ") +
                                  message;
    };
}

void AppState::setSource(const QString& id)
{
    // Choosing the selected source again must not go further, since the steps below clear the
    // queue and return to the start.
    if (id == sourceId()) return;
    _sourceId = id;
    _savePrefs(Json{{"source", json::toStd(id)}});
    analytics::event(QStringLiteral("source_change"), {{QStringLiteral("music_source"), id}});
    nowPlayingOpen_ = false;
    clearQueue();
    _scheduleRefresh();
    _resetToStart();
    notifyListeners(StateArea::sources | StateArea::navigation | StateArea::library);
}

// ---- Loading ----------------------------------------------------------------------

// Quick switches on the plug-in cards ask for loads while one runs: two
// interleaved loads would register the same ids against each other, so the
// loads run one after another, and every request made during a load shares
// the one load after it.
QCoro::Task<void> AppState::loadPlugins() { return pluginLoads_.request(); }

// Runs one at a time through pluginLoads_. The raised generation tells a restart still in progress
// that its result is out of date.
QCoro::Task<void> AppState::_loadPluginsOnce()
{
    const lifetime::Guard alive(this);
    if (disposed_) co_return;
    ++pluginGeneration_;

    // A copy, because a worker that stops during the waits below can change plugins_ through
    // _pluginStopped.
    const QList<std::shared_ptr<PluginSource>> running = plugins_;
    for (const std::shared_ptr<PluginSource>& source : running) {
        const QString id = source->id();
        // A registry entry goes only when it is this very source.
        QCoro::Task<void> closing = sources_.get(id).get() == source.get() ? sources_.remove(id) : source->close();
        co_await std::move(closing);
        co_await alive;
    }

    QDir().mkpath(pluginsDir());
    _installAskHandler();
    plugin::clearPluginLocaleCache();
    plugin::setPluginLanguage(l10n::bcp47Of(l10n::currentLocale()));
    installLanguageHook();

    // startPlugins gets raw pointers to these maps, so they have to live until it has finished.
    // The members are replaced only after registration, and until then readers see the previous
    // errors and manifests.
    auto errors = std::make_shared<QMap<QString, QString>>();
    auto manifests = std::make_shared<QMap<QString, plugin::PluginManifest>>();
    auto log = [](QString folderName, QString level, QString message) {
        qDebug().noquote() << QStringLiteral("[plugin ") + folderName + QStringLiteral("] ") + level +
                                  QStringLiteral(": ") + message;
    };
    QCoro::Task<QList<std::shared_ptr<PluginSource>>> starting =
        plugin::startPlugins(pluginsDir(), allowPrograms(), supportDir() + QStringLiteral("/plugin-data"),
                             _disabledIds(), errors.get(), log, manifests.get());
    QList<std::shared_ptr<PluginSource>> started = co_await std::move(starting);
    // alive is tested first, because disposed_ may not be read once the state is gone.
    if (!alive || disposed_) {
        // Shut down meanwhile: nobody will close these later.
        for (const std::shared_ptr<PluginSource>& source : started)
            shutdown_work::hold(source->close(), QStringLiteral("plugins: "));
        co_return;
    }

    QList<std::shared_ptr<PluginSource>> registered;
    for (const std::shared_ptr<PluginSource>& source : started) {
        source->onStop = [alive, this](PluginSource* stopped) {
            if (alive) _pluginStopped(stopped);
        };
        bool taken = false;
        try {
            sources_.add(source);
        } catch (const StateError&) {
            taken = true;
        }
        if (!taken) {
            registered.append(source);
            continue;
        }
        // Cleared before the close, so that closing a refused source is not handled as a worker
        // that stopped. The source registered first keeps the id.
        source->onStop = nullptr;
        errors->insert(source->dir(), l10n::L().pluginErrIdTaken(source->id()));
        QCoro::Task<void> closing = source->close();
        co_await std::move(closing);
        co_await alive;
    }
    plugins_ = registered;
    // A worker that is closing or has exited is not sent anything.
    const QString language = plugin::pluginLanguage();
    for (const std::shared_ptr<PluginSource>& source : registered) source->setLanguage(language);
    pluginErrors_ = *errors;
    disabledManifests_ = *manifests;
    // The start is picked after the first load only; later loads leave the user where they are
    // unless their tab has gone.
    if (!pluginsLoaded_) {
        pluginsLoaded_ = true;
        _pickStart();
    }
    _leaveMissingTabs();
    localData_.clear();
    _scheduleRefresh(kRefreshAfterPluginLoad);
    // erase() returns the next position, so the iterator advances by hand only for the entry that
    // stays. The local library does not come from a plug-in and survives the load.
    for (auto it = _libraries.begin(); it != _libraries.end();) {
        if (it.key() != kLocalSourceId)
            it = _libraries.erase(it);
        else
            ++it;
    }
    accounts_.clear();
    notifyListeners(StateArea::sources | StateArea::navigation | StateArea::library | StateArea::accounts |
                    StateArea::data);
    for (const std::shared_ptr<PluginSource>& source : registered) {
        if (source->can(QStringLiteral("account"))) async::start(_refreshAccount(source), QStringLiteral("account: "));
    }
    const data::Track current = track();
    // The playing track may belong to a plug-in that can answer only now, so its liked state is
    // asked for again. Lyrics already loaded are kept.
    const bool anyDomainTrack =
        std::any_of(queue().cbegin(), queue().cend(), [](const data::Track& t) { return t.track.has_value(); });
    if (anyDomainTrack && current.track && current.track->source != kLocalSourceId) {
        checkLiked({current});
        if (loadedLyrics_.isEmpty()) _loadLyrics(current);
    }
}

// ---- Language -------------------------------------------------------------------

// The message-table sync calls the hook of the state that installed it; a
// hook whose state is gone is replaced.
void AppState::installLanguageHook()
{
    // Shared by all states and null once the state it points to is destroyed. The first living
    // state keeps the hook, and a later one takes over only after that.
    static QPointer<AppState> served;
    l10n::LocaleCallback& hook = l10n::onLocaleChange();
    if (hook && served) return;
    served = this;
    hook = [state = QPointer<AppState>(this)](const l10n::Locale& locale) {
        if (state) state->onPluginLanguage(l10n::bcp47Of(locale));
    };
}

void AppState::onPluginLanguage(const QString& tag)
{
    if (tag == plugin::pluginLanguage()) return;
    // Stored before the sources are told: one that is still starting is not in plugins_ yet and
    // reads this value when its start completes.
    plugin::setPluginLanguage(tag);
    for (const std::shared_ptr<PluginSource>& source : plugins_) source->setLanguage(tag);
    _scheduleRefresh(kRefreshNow);
    _notifySoon(StateArea::data);
}

// ---- Analytics ------------------------------------------------------------------

telemetry::SnapshotEvents AppState::analyticsSnapshot() const
{
    const auto flag = [](bool on) { return on ? "true" : "false"; };
    telemetry::SnapshotEvents events;
    events.append({QStringLiteral("settings_state"),
                   Json{{"ui_language", json::toStd(lang_)},
                        {"music_source", json::toStd(sourceId())},
                        {"mini_lyric", flag(session_.miniLyric)},
                        {"minimize_to_tray", flag(session_.minimizeToTray)},
                        {"mcp_enabled", flag(mcpConfig_.enabled)},
                        {"plugin_count", qint64(plugins_.size() + disabledManifests_.size())}}});
    // Running plug-ins are reported as enabled and switched-off ones as not. Three running and two
    // switched off give a plugin_count of 5 and five plugin_state events; a plug-in that failed to
    // start appears in neither.
    const auto pluginState = [&flag](const plugin::PluginManifest& manifest, bool enabled) {
        return std::pair{QStringLiteral("plugin_state"), Json{{"plugin_id", json::toStd(manifest.info.id)},
                                                              {"plugin_version", json::toStd(manifest.info.version)},
                                                              {"plugin_enabled", flag(enabled)}}};
    };
    for (const std::shared_ptr<PluginSource>& source : plugins_) events.append(pluginState(source->manifest(), true));
    for (const plugin::PluginManifest& manifest : disabledManifests_) events.append(pluginState(manifest, false));
    return events;
}

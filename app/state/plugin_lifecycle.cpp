/*
 * Answers a plug-in worker that stops and applies the choices made on the plug-in cards. A first
 * stop leads to a restart, which puts a fresh source in the old one's place in the registry and in
 * plugins_. Another stop soon after, or a failed restart, removes the plug-in and keeps an error
 * text under its folder. The two switches save the preference first and then run a full load that
 * reads it, while changed settings only drop what was held for that plug-in.
 */
#include <QDebug>
#include <algorithm>

#include "core/analytics_events.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/lifetime.h"
#include "core/shutdown_work.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "plugin/plugin_language.h"
#include "state/app_state.h"

// What happens when a plug-in's worker stops, and the switches of the
// plug-in cards.

using plugin::PluginSource;

namespace {

// The raw pointer is compared but not dereferenced, so a source that has already left the list
// gives null. The returned shared_ptr keeps the source alive while the caller takes it out of
// plugins_.
std::shared_ptr<PluginSource> findPlugin(const QList<std::shared_ptr<PluginSource>>& plugins,
                                         const PluginSource* source)
{
    for (const std::shared_ptr<PluginSource>& plugin : plugins) {
        if (plugin.get() == source) return plugin;
    }
    return nullptr;
}

}  // namespace

void AppState::_pluginStopped(PluginSource* stopped)
{
    const std::shared_ptr<PluginSource> source = findPlugin(plugins_, stopped);
    if (!source) return;
    qDebug().noquote() << QStringLiteral("[plugin ") + source->id() + QStringLiteral("] stopped: ") +
                              source->stopReason().value_or(QString());
    const QDateTime at = now();
    const QString folder = source->dir();
    const auto last = pluginRestarts_.constFind(folder);
    // pluginRestarts_ holds the time of the last automatic restart per folder. A stop exactly one
    // window later still counts as inside it; only a longer gap earns another restart.
    if (last == pluginRestarts_.cend() ||
        last->msecsTo(at) > std::chrono::milliseconds(AppStateOptions::kPluginRestartWindow).count()) {
        pluginRestarts_.insert(folder, at);
        async::start(_restartPlugin(source), QStringLiteral("plugins: "));
        return;
    }
    _dropPlugin(source, source->stopReason().value_or(l10n::L().pluginErrStopped(source->manifest().info.name)));
}

QCoro::Task<void> AppState::_restartPlugin(std::shared_ptr<PluginSource> source)
{
    const lifetime::Guard alive(this);
    // Each load raises pluginGeneration_. If it reads 4 here and 5 after the wait, a load has run
    // meanwhile and the result of this restart must not enter its list.
    const qint64 generation = pluginGeneration_;
    const QString oldId = source->id();
    qDebug().noquote() << QStringLiteral("[plugin ") + oldId + QStringLiteral("] 自动重启");

    std::shared_ptr<PluginSource> fresh;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::shared_ptr<PluginSource>> starting =
            PluginSource::start(source->dir(), allowPrograms().contains(oldId),
                                supportDir() + QStringLiteral("/plugin-data"), pluginLog(source->dir()));
        fresh = co_await std::move(starting);
    } catch (...) {
        failure = std::current_exception();
    }
    const bool current = alive && !disposed_ && pluginGeneration_ == generation && plugins_.contains(source);
    if (failure) {
        if (current) _dropPlugin(source, _why(failure, errorText(failure)));
        co_return;
    }
    if (!current) {
        shutdown_work::hold(fresh->close(), QStringLiteral("plugins: "));
        co_return;
    }

    // The old entry has to go before the add below, or the id would still be held by the very
    // source being replaced.
    if (sources_.get(oldId).get() == source.get())
        shutdown_work::hold(sources_.remove(oldId), QStringLiteral("plugins: "));
    // C++ allows no co_await inside a catch handler, so a flag carries the refusal out to where
    // the close can be awaited.
    bool taken = false;
    try {
        sources_.add(fresh);
    } catch (const StateError&) {
        taken = true;
    }
    if (taken) {
        QCoro::Task<void> closing = fresh->close();
        co_await std::move(closing);
        if (alive) _dropPlugin(source, l10n::L().pluginErrIdTaken(fresh->id()));
        co_return;
    }
    fresh->onStop = [alive, this](PluginSource* stopped) {
        if (alive) _pluginStopped(stopped);
    };
    // onPluginLanguage reaches only the sources in plugins_, so a language change during the start
    // has passed this one by.
    fresh->setLanguage(plugin::pluginLanguage());
    QList<std::shared_ptr<PluginSource>> replaced = plugins_;
    replaced.replace(replaced.indexOf(source), fresh);
    plugins_ = replaced;
    if (fresh->id() != oldId) accounts_.remove(oldId);
    notifyListeners(StateArea::sources | StateArea::accounts);
    if (fresh->can(QStringLiteral("account"))) async::start(_refreshAccount(fresh), QStringLiteral("account: "));
}

// The caller passes a shared_ptr of its own: a reference into plugins_ could dangle once the list
// is reassigned below. The error text is keyed by folder, not by id, and stays until a load
// replaces the errors.
void AppState::_dropPlugin(const std::shared_ptr<PluginSource>& source, const QString& text)
{
    QList<std::shared_ptr<PluginSource>> remaining = plugins_;
    remaining.removeAll(source);
    plugins_ = remaining;
    const QString id = source->id();
    // Another source may hold this id, so the entry goes only when it is this very source.
    if (sources_.get(id).get() == source.get()) shutdown_work::hold(sources_.remove(id), QStringLiteral("plugins: "));
    accounts_.remove(id);
    QMap<QString, QString> errors = pluginErrors_;
    errors.insert(source->dir(), text);
    pluginErrors_ = errors;
    misc::showToast(text);
    _leaveMissingTabs();
    notifyListeners(StateArea::sources | StateArea::accounts);
}

// ---- Switches ---------------------------------------------------------------------

QCoro::Task<void> AppState::setPluginEnabled(QString id, bool enabled)
{
    QSet<QString> disabled = _disabledIds();
    if (enabled)
        disabled.remove(id);
    else
        disabled.insert(id);
    // Saved before the load, because _loadPluginsOnce reads the disabled ids from the preferences.
    _savePrefs(Json{{"disabledPlugins", json::sortedList(disabled)}});
    analytics::event(enabled ? QStringLiteral("plugin_enable") : QStringLiteral("plugin_disable"),
                     {{QStringLiteral("plugin_id"), id}});
    if (!enabled && _sourceId == id) setSource(QStringLiteral("local"));
    QCoro::Task<void> load = loadPlugins();
    co_await std::move(load);
}

QCoro::Task<void> AppState::setAllowPrograms(QString id, bool allowed)
{
    QSet<QString> allowing = allowPrograms();
    if (allowed)
        allowing.insert(id);
    else
        allowing.remove(id);
    _savePrefs(Json{{"allowPrograms", json::sortedList(allowing)}});
    QCoro::Task<void> load = loadPlugins();
    co_await std::move(load);
}

QCoro::Task<void> AppState::setPluginSettings(std::shared_ptr<PluginSource> source, QMap<QString, QString> values)
{
    bool changed = false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (source->setting(it.key()) == it.value()) continue;
        source->setSetting(it.key(), it.value());
        changed = true;
    }
    // Values equal to the stored ones do not count as a change, so saving an untouched form keeps
    // the cached data.
    if (!changed) co_return;
    const QString id = source->id();
    _dropCache(id);
    _libraries.remove(id);
    if (source->can(QStringLiteral("account"))) {
        QCoro::Task<void> refresh = _refreshAccount(source);
        co_await std::move(refresh);
    } else {
        notifyListeners(StateArea::library | StateArea::data);
    }
}

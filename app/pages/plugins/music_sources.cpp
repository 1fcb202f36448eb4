/*
 * Gathers the plug-ins and other registered sources into one list that the rest builds on: the
 * lookup by id, the switcher's entries and the status line all go through runningSources. Nothing
 * is cached; AppState is read afresh at each call, so a caller has to ask again after it changes.
 * useSource is the one function here that changes it.
 */
#include "pages/plugins/music_sources.h"

#include <QRegularExpression>

#include "core/toast.h"
#include "l10n/l10n.h"
#include "music/source.h"
#include "pages/theme_source_tokens.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"

namespace plugin_ui {

namespace {}  // namespace

QList<std::shared_ptr<Source>> runningSources(const AppState& state)
{
    QList<std::shared_ptr<Source>> running;
    for (const auto& plugin : state.plugins()) running << plugin;
    for (const auto& source : state.sources().all()) {
        // Plug-ins are already in the list from the loop above, so a registered source that is
        // also a PluginSource would show up twice without this test.
        if (source->info().id == kLocalSourceId || std::dynamic_pointer_cast<plugin::PluginSource>(source)) continue;
        running << source;
    }
    return running;
}

std::shared_ptr<Source> runningSource(const AppState& state, const QString& id)
{
    for (const auto& source : runningSources(state))
        if (source->info().id == id) return source;
    return nullptr;
}

QString sourceName(const Source& source)
{
    if (const auto* plugin = dynamic_cast<const plugin::PluginSource*>(&source))
        return plugin->tr(plugin->manifest().info.name);
    return source.info().name;
}

QList<MusicSource> musicSources(const AppState& state)
{
    QList<MusicSource> list{{kLocalSourceId, l10n::L().sourceLocal()}};
    const QString current = state.sourceId();
    for (const auto& source : runningSources(state)) {
        const QString id = source->info().id;
        // A running current source stays listed even when it can do neither, so the selection
        // still has an entry to match.
        if (source->can(QStringLiteral("library")) || source->can(QStringLiteral("search")) || id == current)
            list << MusicSource{id, sourceName(*source)};
    }
    return list;
}

SourceLine sourceLine(AppState& state, const QString& id)
{
    const AppLocalizations& l = l10n::L();
    if (id == kLocalSourceId) {
        if (state.scanning()) return {std::nullopt, l.sourceScanning()};
        if (!state.musicFolders().isEmpty()) return {std::nullopt, l.countAlbums(state.localAlbums().size())};
        return {std::nullopt, l.sourceNoFolders()};
    }
    const std::shared_ptr<Source> source = runningSource(state, id);
    if (!source) return {};
    const auto* plugin = dynamic_cast<const plugin::PluginSource*>(source.get());
    if (plugin) {
        // Tested before the account, so a plug-in that is signed in but lacks this setting still
        // shows the warning.
        const std::optional<Setting> missing =
            missingServer(plugin->manifest(), [plugin](const QString& key) { return plugin->setting(key); });
        if (missing) {
            const QString label = missing->label.isEmpty() ? missing->key : plugin->tr(missing->label);
            return {theme::source_line::warning, l.pluginNeedSetting(label)};
        }
    }
    const auto account = state.accounts().constFind(id);
    if (account != state.accounts().constEnd()) return {std::nullopt, l.pluginSignedInAs(account->name)};
    if (source->can(QStringLiteral("signIn"))) return {std::nullopt, l.stateNotSignedIn()};
    return {std::nullopt, plugin ? plugin->manifest().author : QString()};
}

void useSource(AppState& state, const QString& id, const QString& name)
{
    if (id == state.sourceId()) return;
    state.setSource(id);
    misc::showToast(l10n::L().sourceSwitchedTo(name));
}

std::optional<Setting> missingServer(const plugin::PluginManifest& manifest,
                                     const std::function<QString(const QString& key)>& value)
{
    // The anchors make the whole pattern count: "{setting:url}" yields the key "url", while a
    // pattern with other text around the braces is not a reference and is skipped.
    static const QRegularExpression reference(QStringLiteral("^\\{setting:([^{}]+)\\}$"));
    for (const QString& pattern : manifest.network) {
        const QRegularExpressionMatch match = reference.match(pattern);
        if (!match.hasMatch()) continue;
        const QString key = match.captured(1);
        if (!value(key).isEmpty()) continue;
        // A key the manifest does not declare finds no setting here, and the search goes on with
        // the next pattern.
        for (const Setting& setting : manifest.info.settings)
            if (setting.key == key) return setting;
    }
    return std::nullopt;
}

}  // namespace plugin_ui

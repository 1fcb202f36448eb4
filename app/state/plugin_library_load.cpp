#include <vector>

#include "core/lenient.h"
#include "l10n/l10n.h"
#include "music/raw_call_source.h"
#include "state/app_state.h"

// Loading a plug-in's library snapshot: each part's stored copy from the
// result store is shown at once, then the part is fetched page by page
// through the plug-in's raw call and stored again, so a slow or failing
// server still shows the last library.

namespace {

struct PluginLoad {
    AppState& app;
    // The state's result store, where the snapshot's parts are kept.
    SwrStore& store;
    std::shared_ptr<Source> source;
    QString sourceId;
    std::shared_ptr<SourceLibrary> library;
    LibraryStale stale;
    QList<Artist> sourceArtists;

    void artistsChanged()
    {
        library->artists = freeze(app._libraryArtists(sourceId, *library->tracks, *library->albums, sourceArtists));
    }
};

// One part of the snapshot and how it is asked for.
struct Snap {
    QString part;
    QString op;
    // Where the items lie in a result; "": the result is the list.
    QString field;
    bool paged = true;
    Json params = Json::object();
    std::function<void(const Json& items)> show;
};

// Every element of a raw list that is an object, converted.
template <typename T, typename Convert>
QList<T> each(const Json& list, Convert convert)
{
    QList<T> converted;
    if (!list.is_array()) return converted;
    for (const Json& element : list) {
        if (element.is_object()) converted << convert(element);
    }
    return converted;
}

// The items of one page; a result of the wrong shape fails the part.
Json pageItems(const PluginLoad& load, const Snap& snap, const Json& result)
{
    const QString name = load.source->info().name;
    Json items = result;
    if (!snap.field.isEmpty()) {
        if (!result.is_null() && !result.is_object())
            throw SourceError(SourceErrorKind::failed, l10n::L().pluginErrNotObject(name, snap.op));
        items = models::field(result, snap.field.toUtf8().constData());
    }
    if (!items.is_null() && !items.is_array())
        throw SourceError(SourceErrorKind::failed, l10n::L().pluginErrNotArray(name, snap.op));
    return items.is_null() ? Json::array() : items;
}

QCoro::Task<void> snapPart(std::shared_ptr<PluginLoad> load, Snap snap)
{
    SourceLibrary& library = *load->library;
    const QString key = load->app.cacheSpace(load->sourceId) + QStringLiteral("/library/") + snap.part;
    // The stored copy comes from the disk thread: the part shows as loading
    // until it is in.
    library.loading.insert(snap.part);
    const CacheEntryPtr stored = co_await load->store.read(key);
    if (load->stale()) co_return;

    library.errors.remove(snap.part);
    const bool shownStored = stored && stored->data.is_array();
    if (shownStored) {
        library.loading.remove(snap.part);
        try {
            snap.show(stored->data);
            load->artistsChanged();
        } catch (...) {
            // The fresh copy replaces it anyway.
        }
    }
    load->app.notifyListeners(StateArea::library);

    RawCallSource* caller = rawCallerOf(load->source.get());
    try {
        Json collected = Json::array();
        bool stopped = false;
        for (int page = 0; page < AppState::kMaxLibraryPages; ++page) {
            Json params = snap.params;
            if (snap.paged) params["offset"] = collected.size();
            const Json result = co_await caller->raw(snap.op, params);
            if (load->stale()) {
                stopped = true;
                break;
            }
            const Json items = pageItems(*load, snap, result);
            for (const Json& item : items) collected.push_back(item);
            bool more = false;
            if (snap.paged) more = snap.field.isEmpty() ? !items.empty() : models::field(result, "more") == true;
            if (!shownStored) {
                snap.show(collected);
                load->app.notifyListeners(StateArea::library);
            }
            if (!more || items.empty()) break;
        }
        if (!stopped) {
            load->store.put(key, collected);
            snap.show(collected);
            load->artistsChanged();
        }
    } catch (...) {
        // With a stored copy on screen a failed refresh leaves no trace.
        if (!shownStored) library.errors.insert(snap.part, std::current_exception());
    }
    library.loading.remove(snap.part);
    if (!load->stale()) load->app.notifyListeners(StateArea::library);
}

QCoro::Task<void> snapAlbums(std::shared_ptr<PluginLoad> load, Snap snap)
{
    co_await snapPart(load, std::move(snap));
    if (!load->stale()) co_await load->app._fillReleased(load->source, load->library, load->stale);
}

}  // namespace

QCoro::Task<void> AppState::_loadPluginLibrary(std::shared_ptr<Source> source, std::shared_ptr<SourceLibrary> library,
                                               bool canLibrary, LibraryStale stale)
{
    const QString id = source->info().id;
    auto load = std::make_shared<PluginLoad>(PluginLoad{*this, *store_, source, id, library, stale, {}});
    const auto kind = [](const char* name) { return Json{{"kind", name}}; };
    std::vector<QCoro::Task<void>> parts;

    auto showTracks = [load](const Json& items) {
        load->library->tracks = freeze(each<data::Track>(items, [&load](const Json& raw) {
            return data::Track::of(Track::fromJson(raw).withSource(load->sourceId));
        }));
    };
    if (canLibrary) {
        parts.push_back(snapPart(load, {SourceLibrary::kTracks, QStringLiteral("library"), QStringLiteral("tracks"),
                                        true, kind("tracks"), showTracks}));
    } else if (source->can(QStringLiteral("liked"))) {
        parts.push_back(snapPart(load, {SourceLibrary::kTracks, QStringLiteral("liked"), QStringLiteral("tracks"), true,
                                        Json::object(), showTracks}));
    }

    if (canLibrary || source->can(QStringLiteral("savedAlbums"))) {
        auto showAlbums = [this, load](const Json& items) {
            load->library->albums = freeze(each<data::Album>(
                items, [this, &load](const Json& raw) { return _shelfAlbum(load->sourceId, Album::fromJson(raw)); }));
        };
        if (canLibrary) {
            parts.push_back(snapAlbums(load, {SourceLibrary::kAlbums, QStringLiteral("library"),
                                              QStringLiteral("albums"), true, kind("albums"), showAlbums}));
        } else {
            parts.push_back(snapAlbums(
                load, {SourceLibrary::kAlbums, QStringLiteral("savedAlbums"), {}, true, Json::object(), showAlbums}));
        }
    }

    if (source->can(QStringLiteral("playlists"))) {
        parts.push_back(snapPart(load, {SourceLibrary::kPlaylists,
                                        QStringLiteral("playlists"),
                                        {},
                                        false,
                                        Json::object(),
                                        [load](const Json& items) {
                                            load->library->playlists =
                                                freeze(each<Playlist>(items, Playlist::fromJson));
                                        }}));
    }

    if (canLibrary) {
        parts.push_back(snapPart(
            load, {SourceLibrary::kArtists, QStringLiteral("library"), QStringLiteral("artists"), true, kind("artists"),
                   [load](const Json& items) { load->sourceArtists = each<Artist>(items, Artist::fromJson); }}));
    }

    for (QCoro::Task<void>& running : parts) co_await running;
    if (stale()) co_return;
    load->artistsChanged();
    notifyListeners(StateArea::library);
}

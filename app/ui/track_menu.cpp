/*
 * Builds the menu of a track from the current state and from what its source can do. The entries
 * run later, when the track's page or the state may be gone, so their closures hold copies of the
 * track and guarded pointers that they check first. Slow work runs in coroutines started through
 * async::start. A plug-in's own entries take a separate path, from extraOf through fetchExtra to
 * pluginExtra, and reach the menu through a shared result that a time limit can fail.
 */
#include "ui/track_menu.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/async.h"
#include "core/errors.h"
#include "core/toast.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "ui/action_dialogs.h"

namespace menus {

namespace {

const QString kTrackMenuLog = QStringLiteral("menus: ");

MenuItem item(const QString& icon, const QString& label, std::optional<QString> id, std::function<void()> onTap)
{
    MenuItem entry;
    entry.icon = icon;
    entry.label = label;
    entry.id = std::move(id);
    entry.onTap = std::move(onTap);
    return entry;
}

// Runs one of the state's operations later, as a tap does not wait for it.
template <typename Op>
std::function<void()> run(QPointer<AppState> app, Op op)
{
    // The operation is copied into the handler and gets the state at the tap; with the state gone
    // the tap does nothing.
    return [app, op] {
        if (app) async::start(op(*app), kTrackMenuLog);
    };
}

// The parameters are taken by value because the coroutine outlives the tap handler that starts it;
// references would dangle after the first wait.
QCoro::Task<void> createAndAdd(QPointer<QWidget> context, QPointer<AppState> app, data::Track track,
                               QString actionLabel, QString placeholder, QString title)
{
    if (!context) co_return;
    const std::optional<QString> name = co_await common::askName(context, actionLabel, placeholder, title);
    // The state is tested after the dialog, since it may have gone while the user typed. Without a
    // name no playlist is created.
    if (name && app) co_await app->createPlaylistWith(track, *name);
}

// Builds the children of the "add to playlist" row: the create row first, when allowed, then one
// row per editable playlist of the track's source. The track must have its model, which trackMenu
// ensures by returning early.
QCoro::Task<std::vector<MenuItem>> playlistItems(QPointer<QWidget> context, QPointer<AppState> app, data::Track track,
                                                 bool canCreate)
{
    const AppLocalizations& l = AppLocalizations::of(context);
    std::vector<MenuItem> items;
    if (canCreate) {
        // The texts are copied into the handler now, so the tap needs no localisation lookup.
        items.push_back(item(QStringLiteral("plus"), l.menuCreatePlaylist(), std::nullopt,
                             [context, app, track, action = l.menuCreateAndAdd(),
                              placeholder = l.menuPlaylistNamePlaceholder(), title = l.menuCreatePlaylist()] {
                                 async::start(createAndAdd(context, app, track, action, placeholder, title),
                                              kTrackMenuLog);
                             }));
    }
    if (!app) co_return items;
    const QList<Playlist> playlists = co_await app->editablePlaylists(track.track->source);
    for (const Playlist& playlist : playlists) {
        items.push_back(
            item(QStringLiteral("music"), playlist.name, std::nullopt,
                 run(app, [track, playlist](AppState& state) { return state.addToPlaylist(track, playlist); })));
    }
    co_return items;
}

QCoro::Task<void> removeTrack(QPointer<AppState> app, data::Track track, QString playlist,
                              std::function<void()> onRemoved)
{
    if (!app) co_return;
    const bool removed = co_await app->removeFromPlaylist(track, playlist);
    // The owner hears of the removal only after the state reports success; a false result leaves
    // its list as it is.
    if (removed && onRemoved) onRemoved();
}

QCoro::Task<void> fetchExtra(std::shared_ptr<Source> source, QPointer<AppState> app, data::Track track,
                             QString playlist, MenuExtraResult result)
{
    try {
        const TrackMenu menu = co_await source->trackMenu(*track.track, playlist);
        // Thrown inside the try on purpose: the catch below turns it into a failed result, so
        // whoever waits for the entries gets an answer here too.
        if (!app) throw StateError(QStringLiteral("the state went away"));
        result->resolve(pluginExtra(*app, menu, track, playlist));
    } catch (...) {
        // Covers a failing plug-in call as well as an error while its entries are built.
        result->fail(std::current_exception());
    }
}

// The plug-in's entries, or a failure once the limit has passed.
MenuExtraResult extraOf(std::shared_ptr<Source> source, AppState& app, const data::Track& track,
                        const QString& playlist)
{
    auto result = std::make_shared<cache::SharedResult<MenuExtra>>();
    // Neither side cancels the other: the timer and the fetch both hold the result and both settle
    // it, so the later one calls into a result that is already settled. The context is qApp, so
    // the limit holds even when the menu's widget is gone.
    QTimer::singleShot(pluginMenuLimit(), qApp, [result] {
        result->fail(std::make_exception_ptr(StateError(QStringLiteral("the plug-in's menu came too late"))));
    });
    async::start(fetchExtra(std::move(source), &app, track, playlist, result), kTrackMenuLog);
    return result;
}

}  // namespace

// Returned by reference, so a caller can change the limit; extraOf reads it anew for each menu.
std::chrono::milliseconds& pluginMenuLimit()
{
    static std::chrono::milliseconds limit = kPluginMenuLimit;
    return limit;
}

const QSet<QString>& pluginIconNames()
{
    static const QSet<QString> names{
        QStringLiteral("arrow-left"),   QStringLiteral("arrow-right"),  QStringLiteral("broadcast"),
        QStringLiteral("check-circle"), QStringLiteral("check"),        QStringLiteral("clock"),
        QStringLiteral("close"),        QStringLiteral("compass"),      QStringLiteral("edit"),
        QStringLiteral("grid"),         QStringLiteral("heart-filled"), QStringLiteral("heart"),
        QStringLiteral("home"),         QStringLiteral("info"),         QStringLiteral("library"),
        QStringLiteral("mcp"),          QStringLiteral("more"),         QStringLiteral("music"),
        QStringLiteral("mute"),         QStringLiteral("next"),         QStringLiteral("pause"),
        QStringLiteral("play"),         QStringLiteral("plugin"),       QStringLiteral("plus-circle"),
        QStringLiteral("plus"),         QStringLiteral("previous"),     QStringLiteral("queue"),
        QStringLiteral("repeat"),       QStringLiteral("search"),       QStringLiteral("settings"),
        QStringLiteral("shuffle"),      QStringLiteral("thumbs-down"),  QStringLiteral("trending"),
        QStringLiteral("user"),         QStringLiteral("volume"),
    };
    return names;
}

// A name outside the known set falls back to the plug-in icon, so an entry with a misspelt icon
// still shows one.
QString pluginIcon(const QString& name) { return pluginIconNames().contains(name) ? name : QStringLiteral("plugin"); }

// Turns the plug-in's answer into menu rows. Each handler keeps its own copy of the entry, as the
// answer does not outlive fetchExtra.
MenuExtra pluginExtra(AppState& app, const TrackMenu& menu, const data::Track& track, const QString& playlist)
{
    QPointer<AppState> state(&app);
    QList<MenuItem> group;
    for (const MenuEntry& entry : menu.items) {
        // Without an id or a title the entry is left out; the others keep their order.
        if (entry.id.isEmpty() || entry.title.isEmpty()) continue;
        MenuItem row =
            item(pluginIcon(entry.icon), entry.title, std::nullopt,
                 run(state, [entry, track, playlist](AppState& s) { return s.runMenuAction(entry, track, playlist); }));
        row.danger = entry.danger;
        group << row;
    }
    MenuExtra extra;
    extra.groups << group;
    extra.hide = menu.hide;
    return extra;
}

MenuSpec trackMenu(QWidget* context, AppState& app, const data::Track& track, const QString& playlist,
                   std::function<void()> onRemoved)
{
    // Everything below reads the model, so a track without one gets an empty menu.
    if (!track.track) return {};
    const AppLocalizations& l = AppLocalizations::of(context);
    QPointer<AppState> state(&app);
    const ::Track& model = *track.track;
    const QString sourceId = model.source;
    const std::shared_ptr<Source> source = app.sources().get(sourceId);
    // False for every operation when the source is not found; what remains are the play rows and a
    // possible album row. It refers to the local source pointer, so it must not be kept in a
    // handler.
    const auto can = [&source](const char* op) { return source && source->can(QLatin1String(op)); };
    // Read once: the like row's icon and label show the state at the time the menu was built.
    const bool liked = app.liked().contains(track.key());
    const std::optional<QString> albumRoute = app.albumRouteOf(track);
    QList<std::pair<QString, QString>> artistLinks;
    if (can("artist")) {
        // Artists without an id have no page to open and are skipped. Of two artists with one id
        // between them, a single link remains, and the row below opens it directly.
        for (const Artist& artist : model.artists)
            if (!artist.id.isEmpty())
                artistLinks << std::pair(artist.name,
                                         Route::remote(Route::Kind::remoteArtist, sourceId, artist.id).text());
    }
    // Called while building, it returns the tap handler with the route copied in.
    const auto open = [state](const QString& route) {
        return [state, route] {
            if (state) state->open(route);
        };
    };

    QList<MenuItem> play;
    play << item(QStringLiteral("play"), l.actionPlay(), QStringLiteral("play"), [state, track] {
        if (state) state->playTrack(track);
    });
    play << item(QStringLiteral("next"), l.menuPlayNext(), QStringLiteral("next"),
                 [state, track, done = l.menuAddedNext()] {
                     if (!state) return;
                     state->addNext(track);
                     misc::showToast(done);
                 });
    play << item(QStringLiteral("queue"), l.menuAddToQueue(), QStringLiteral("queue"),
                 [state, track, done = l.menuAddedToQueue()] {
                     if (!state) return;
                     state->addToQueue(track);
                     misc::showToast(done);
                 });

    QList<MenuItem> keep;
    if (can("like")) {
        keep << item(liked ? QStringLiteral("heart-filled") : QStringLiteral("heart"),
                     liked ? l.actionUnlike() : l.actionLike(), QStringLiteral("like"), [state, track] {
                         if (state) state->toggleLike(track);
                     });
    }
    if (can("addToPlaylist")) {
        // Has no tap handler of its own; its children come from loadChildren.
        MenuItem add = item(QStringLiteral("plus"), l.menuAddToPlaylist(), QStringLiteral("addToPlaylist"), {});
        add.splitFirst = can("createPlaylist");
        // The playlists are fetched when the children are asked for, not while this menu is built.
        // The create flag is the value of splitFirst, so the split and the create row appear
        // together.
        add.loadChildren = [context = QPointer<QWidget>(context), state, track, create = add.splitFirst] {
            return playlistItems(context, state, track, create);
        };
        keep << add;
    }

    QList<MenuItem> go;
    if (albumRoute) go << item(QStringLiteral("music"), l.npViewAlbum(), QStringLiteral("album"), open(*albumRoute));
    if (artistLinks.size() == 1) {
        go << item(QStringLiteral("user"), l.npViewArtist(), QStringLiteral("artist"), open(artistLinks[0].second));
    } else if (artistLinks.size() > 1) {
        // Several artists share one row with a child for each, already complete, so nothing is
        // loaded later.
        MenuItem artists = item(QStringLiteral("user"), l.npViewArtist(), QStringLiteral("artist"), {});
        std::vector<MenuItem> children;
        for (const auto& [name, route] : artistLinks)
            children.push_back(item(QStringLiteral("user"), name, std::nullopt, open(route)));
        artists.children = std::move(children);
        artists.splitFirst = false;
        go << artists;
    }
    if (can("similar")) {
        go << item(QStringLiteral("broadcast"), l.menuPlaySimilar(), QStringLiteral("similar"),
                   run(state, [track](AppState& s) { return s.playSimilar(track); }));
    }
    const std::optional<QueueStation> station = app.station();
    const QString key = track.key();
    const bool queued =
        std::any_of(app.queue().cbegin(), app.queue().cend(), [&key](const data::Track& t) { return t.key() == key; });
    // Dislike needs a running station of the track's own source and the track in the queue,
    // compared by key; a track from another source gets no such row.
    if (app.canDislike(track) && station && station->sourceId == sourceId && queued) {
        go << item(QStringLiteral("thumbs-down"), l.menuDislike(), QStringLiteral("dislike"),
                   run(state, [track](AppState& s) { return s.dislike(track); }));
    }

    QList<MenuItem> remove;
    // Only for a track shown inside a playlist; an empty playlist id means there is nothing to
    // remove it from.
    if (!playlist.isEmpty() && can("removeFromPlaylist")) {
        MenuItem row = item(QStringLiteral("close"), l.menuRemoveFromPlaylist(), QStringLiteral("remove"),
                            [state, track, playlist, onRemoved] {
                                async::start(removeTrack(state, track, playlist, onRemoved), kTrackMenuLog);
                            });
        row.danger = true;
        remove << row;
    }

    MenuSpec spec;
    spec.title = track.name;
    spec.subtitle = track.artists;
    if (!track.imageUrl.isEmpty()) spec.cover = track.imageUrl;
    // A group stays in the list even when it is empty, which keeps the positions fixed: play 0,
    // keep 1, go 2, remove 3. The extraAt value below counts on this order, so it has to change
    // along with it.
    spec.groups = {play, keep, go, remove};
    // Starts the request right away, while the menu is returned without waiting. For a source
    // without this ability extra stays unset.
    if (can("trackMenu")) spec.extra = extraOf(source, app, track, playlist);
    spec.extraAt = 3;
    return spec;
}

}  // namespace menus

/*
 * Builds the menu for one album as plain data: a title block and two groups of items whose actions
 * run later, when tapped. The actions hold a guarded pointer to the app state and copies of the
 * album's data, so a menu may outlive both. Work that takes time is started as a detached task
 * with a log prefix.
 */
#include "ui/album_menu.h"

#include <QPointer>
#include <QWidget>

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"

namespace menus {

namespace {

const QString kLog = QStringLiteral("menus: ");

MenuItem item(const QString& icon, const QString& label, std::function<void()> onTap)
{
    MenuItem entry;
    entry.icon = icon;
    entry.label = label;
    entry.onTap = std::move(onTap);
    return entry;
}

// Playback starts first and shuffle is switched on afterwards, only if it is off, since a toggle
// would otherwise turn it off. The state may go during the await, hence the second test.
QCoro::Task<void> shuffleAlbum(QPointer<AppState> app, QString key)
{
    if (!app) co_return;
    co_await app->playAlbumById(key);
    if (app && !app->shuffle()) app->toggleShuffle();
}

}  // namespace

MenuSpec albumMenu(QWidget* context, AppState& app, const data::Album& album)
{
    const AppLocalizations& l = AppLocalizations::of(context);
    QPointer<AppState> state(&app);
    const QString key = album.id;
    std::shared_ptr<Source> source;
    // Keys of the form "@source/id" name their source: in "@abc/12" the slash is at 4 and mid(1,
    // 3) gives "abc". A slash at 1 would mean an empty name and is passed over.
    const qsizetype slash = key.indexOf(u'/');
    if (key.startsWith(u'@') && slash > 1) source = app.sources().get(key.mid(1, slash - 1));
    const bool saved = app.savedAlbumKeys().contains(key);

    QList<MenuItem> play;
    play << item(QStringLiteral("play"), l.actionPlay(), [state, key] {
        if (state) async::start(state->playAlbumById(key), kLog);
    });
    play << item(QStringLiteral("shuffle"), l.actionShuffle(),
                 [state, key] { async::start(shuffleAlbum(state, key), kLog); });

    QList<MenuItem> more;
    if (source && source->can(QStringLiteral("saveAlbum"))) {
        more << item(saved ? QStringLiteral("heart-filled") : QStringLiteral("heart"),
                     saved ? l.actionUnsave() : l.actionSaveAlbum(), [state, album] {
                         if (state) async::start(state->toggleSaveAlbum(album), kLog);
                     });
    }
    if (!album.artistRoute.isEmpty()) {
        more << item(QStringLiteral("user"), l.npViewArtist(), [state, route = album.artistRoute] {
            if (state) state->open(route);
        });
    }

    MenuSpec spec;
    spec.title = album.name;
    spec.subtitle = album.artists;
    if (!album.imageUrl.isEmpty()) spec.cover = album.imageUrl;
    spec.groups = {play, more};
    return spec;
}

}  // namespace menus

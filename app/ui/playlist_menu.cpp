/*
 * Builds a menu of one group, play and shuffle, whose taps start the given coroutine without
 * waiting for it; with an empty play function both items remain but do nothing.
 */
#include "ui/playlist_menu.h"

#include <QPointer>
#include <QWidget>

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "state/app_state.h"

namespace menus {

namespace {

const QString kPlaylistMenuLog = QStringLiteral("menus: ");

// Arguments are taken by value to live across the wait, and the state may be gone after it.
// toggleShuffle() flips, so shuffle that is already on is left alone.
QCoro::Task<void> shufflePlaylist(QPointer<AppState> app, PlayAction play)
{
    co_await play();
    if (app && !app->shuffle()) app->toggleShuffle();
}

}  // namespace

MenuSpec playlistMenu(QWidget* context, AppState& app, const QString& cover, const QString& subtitle, PlayAction play,
                      const QString& title)
{
    const AppLocalizations& l = AppLocalizations::of(context);
    QPointer<AppState> state(&app);
    MenuItem start;
    start.icon = QStringLiteral("play");
    start.label = l.actionPlay();
    start.onTap = [play] {
        if (play) async::start(play(), kPlaylistMenuLog);
    };
    MenuItem shuffled;
    shuffled.icon = QStringLiteral("shuffle");
    shuffled.label = l.actionShuffle();
    shuffled.onTap = [state, play] {
        if (play) async::start(shufflePlaylist(state, play), kPlaylistMenuLog);
    };
    MenuSpec spec;
    spec.title = title;
    spec.subtitle = subtitle;
    if (!cover.isEmpty()) spec.cover = cover;
    spec.groups = {{start, shuffled}};
    return spec;
}

}  // namespace menus

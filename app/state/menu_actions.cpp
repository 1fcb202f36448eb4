/*
 * Runs a menu entry through the track's source and applies the result in a fixed order: clipboard,
 * toast, page, queue, station. Each part is skipped when its field is empty. An exception on the
 * way ends in one failure toast, and parts already applied stay applied.
 */
#include <QClipboard>
#include <QGuiApplication>

#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "state/app_state.h"
#include "state/routes.h"

// A source's own track-menu entries: the source runs the entry and its result
// asks for a copy, a toast, a page, a queue or a station, all of which happen.

QCoro::Task<void> AppState::runMenuAction(MenuEntry entry, data::Track t, QString playlist)
{
    if (!t.track) co_return;
    const std::shared_ptr<Source> source = sources_.get(t.track->source);
    if (!source) co_return;
    // The state may be disposed while the source works, so the guard is awaited before members are
    // used again and tested before the failure toast.
    const lifetime::Guard alive(this, &AppState::disposed);
    const QString sourceId = t.track->source;
    try {
        QCoro::Task<MenuResult> call = source->menuAction(entry.id, *t.track, playlist);
        const MenuResult result = co_await std::move(call);
        co_await alive;
        const QString title = result.name.isEmpty() ? entry.title : result.name;

        if (!result.copy.isEmpty()) QGuiApplication::clipboard()->setText(result.copy);
        // The result's own toast takes the place of the "copied" notice, so a copy shows one of
        // them, not both.
        if (!result.toast.isEmpty())
            misc::showToast(result.toast);
        else if (!result.copy.isEmpty())
            misc::showToast(l10n::L().stateCopied());
        if (!result.openKind.isEmpty() && !result.openId.isEmpty())
            open(Route::remoteNamed(result.openKind, sourceId, result.openId).text());
        if (!result.tracks.isEmpty()) {
            QList<data::Track> tracks;
            for (const Track& track : result.tracks) {
                if (!track.unavailable) tracks << data::Track::of(track.withSource(sourceId));
            }
            playList(tracks, QString(), title);
        }
        if (!result.stationId.isEmpty()) {
            QCoro::Task<void> station =
                playStation(sourceId, result.stationId, title, std::nullopt, result.stationSeed);
            co_await std::move(station);
        }
    } catch (...) {
        if (alive) misc::showToast(_why(std::current_exception(), l10n::L().toastActionFailed(entry.title)));
    }
}

/*
 * Turns a mode into queue entries, cover addresses and playback commands on the app state. The
 * play action goes by what the mode carries: a station, a playlist or loose tracks. The station
 * functions share the preview cache, keyed by source and station: stationShown fills it from the
 * live queue, nextInStation trims it, and startStation passes it on as the first tracks.
 */
#include "pages/home/mode_actions.h"

#include <algorithm>

#include "core/async.h"
#include "pages/home/station_preview.h"
#include "state/app_state.h"
#include "state/play_from_list.h"
#include "state/routes.h"

namespace home_sections {

namespace {

const QString kLog = QStringLiteral("home: ");

}  // namespace

QList<data::Track> modeTracks(const QString& sourceId, const Mode& mode)
{
    QList<data::Track> out;
    out.reserve(mode.tracks.size());
    for (const Track& t : mode.tracks) out.append(data::Track::of(t.withSource(sourceId)));
    return out;
}

QList<data::Track> playableTracks(const QString& sourceId, const Mode& mode)
{
    return play_from_list::playable(modeTracks(sourceId, mode));
}

QStringList heroCovers(const QString& sourceId, const Mode& mode)
{
    QStringList out;
    const QList<data::Track> tracks = modeTracks(sourceId, mode);
    // A track without an image still takes one of the three places, so the result can hold empty
    // strings. The mode's own image steps in only when there are no tracks at all.
    for (qsizetype i = 0; i < tracks.size() && i < 3; ++i) out.append(tracks[i].imageUrl);
    if (tracks.isEmpty() && !mode.imageUrl.isEmpty()) out.append(mode.imageUrl);
    return out;
}

bool isCurrentStation(const AppState& app, const QString& sourceId, const QString& stationId)
{
    const std::optional<QueueStation> station = app.station();
    // Both ids must match, since two sources may use the same station id. With no station set the
    // result is false.
    return station && station->sourceId == sourceId && station->stationId == stationId;
}

QString tileCoverUrl(const AppState& app, const QString& sourceId, const Mode& mode)
{
    if (!mode.imageUrl.isEmpty()) return mode.imageUrl;
    if (!mode.station.isEmpty() && !app.queue().isEmpty()) {
        const data::Track current = app.track();
        if (current.track && current.track->source == sourceId && !current.imageUrl.isEmpty()) return current.imageUrl;
    }
    if (!mode.tracks.isEmpty()) return mode.tracks.first().album.imageUrl;
    return {};
}

void playMode(AppState& app, const QString& sourceId, const Mode& mode)
{
    // The order is the priority: a station wins over a playlist, and a playlist over loose tracks.
    // A mode with none of them, or with no playable track, does nothing.
    if (!mode.station.isEmpty()) {
        if (isCurrentStation(app, sourceId, mode.station))
            app.togglePlay();
        else
            async::start(app.playStation(sourceId, mode.station, mode.title), kLog);
    } else if (!mode.playlist.isEmpty()) {
        async::start(app.playPlaylist(sourceId, mode.playlist), kLog);
    } else if (const QList<data::Track> tracks = playableTracks(sourceId, mode); !tracks.isEmpty()) {
        app.playList(tracks, {}, mode.title);
    }
}

void openMode(AppState& app, const QString& sourceId, const Mode& mode)
{
    if (!mode.playlist.isEmpty())
        app.go(Route::remote(Route::Kind::remotePlaylist, sourceId, mode.playlist).text());
    else
        playMode(app, sourceId, mode);
}

StationShown stationShown(const AppState& app, const QString& sourceId, const Mode& mode)
{
    StationShown shown;
    const QString key = stationKey(sourceId, mode.station);
    shown.current = isCurrentStation(app, sourceId, mode.station);
    if (shown.current && !app.queue().isEmpty()) {
        // The upper bound is the size itself, so an index past the end gives an empty list and a
        // negative one the whole queue. With 5 entries and index 2, entries 2, 3 and 4 are cached.
        const qsizetype from = std::clamp<qsizetype>(app.index(), 0, app.queue().size());
        _stationPreview().insert(key, app.queue().mid(from));
    }
    // Read after the insert, so a current station shows its live queue. Any other station shows
    // what the cache still holds, or an empty list.
    shown.list = _stationPreview().value(key);
    if (shown.current)
        shown.track = app.track();
    else if (!shown.list.isEmpty())
        shown.track = shown.list.first();
    shown.playing = shown.current && app.playing();
    return shown;
}

void startStation(AppState& app, const QString& sourceId, const Mode& mode)
{
    const QList<data::Track> list = _stationPreview().value(stationKey(sourceId, mode.station));
    // Stays without a value when nothing is cached, so playStation gets no list rather than an
    // empty one.
    std::optional<QList<data::Track>> first;
    if (!list.isEmpty()) first = list;
    async::start(app.playStation(sourceId, mode.station, mode.title, first), kLog);
}

void nextInStation(AppState& app, const QString& sourceId, const Mode& mode)
{
    if (isCurrentStation(app, sourceId, mode.station)) {
        app.next();
        return;
    }
    auto cached = _stationPreview().find(stationKey(sourceId, mode.station));
    // Trims the cached list in place, which startStation then reads again. From a, b, c the
    // station starts with b, c; a single remaining track is kept and used again.
    if (cached != _stationPreview().end() && cached->size() > 1) cached->removeFirst();
    startStation(app, sourceId, mode);
}

}  // namespace home_sections

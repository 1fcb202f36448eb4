/*
 * Turns a source's artist record into the data the artist page shows. _artistData() sorts the
 * albums, sends each through _discCard() and splits the cards into two groups; the cards carry
 * finished texts and routes. Nothing is loaded at that stage: a card's onPlay starts
 * playSourceAlbum(), which fetches the album and hands its tracks to the app.
 */
#include "pages/remote/artist_data.h"

#include <QPointer>
#include <algorithm>

#include "core/async.h"
#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "music/source.h"
#include "pages/common/source_helpers.h"
#include "state/app_state.h"
#include "state/routes.h"

namespace remote {

namespace {

bool isSingleKind(const QString& kind) { return kind == QLatin1String("single") || kind == QLatin1String("ep"); }

// Plays an album fetched straight from its source; any failure leaves the
// queue as it was and says so.
QCoro::Task<void> playSourceAlbum(AppState* app, std::shared_ptr<Source> source, QString albumId)
{
    // Made before the first suspension, since the app may be disposed while the album loads. The
    // source is held by the coroutine's own shared pointer meanwhile.
    const lifetime::Guard alive(app, &AppState::disposed);
    std::optional<AlbumPage> page;
    try {
        QCoro::Task<AlbumPage> load = source->album(albumId);
        page = co_await std::move(load);
    } catch (const lifetime::Ended&) {
        // Passed on so that the catch-all below does not turn the end of the app's life into a
        // failed load.
        throw;
    } catch (...) {}
    // Has to stay ahead of the first use of app after the load.
    co_await alive;
    const QList<data::Track> tracks = page ? _tracks(page->tracks, source->id()) : QList<data::Track>();
    // An album that loads but has no tracks is reported like a failed one, and the queue is not
    // touched.
    if (!page || tracks.isEmpty()) {
        misc::showToast(l10n::L().remotePlayAlbumFailed());
        co_return;
    }
    app->playList(tracks, QString(), page->album.name);
}

}  // namespace

QString _discKind(const AppLocalizations& l10n, const QString& kind)
{
    if (kind == QLatin1String("single")) return l10n.albumKindSingle();
    if (kind == QLatin1String("ep")) return QStringLiteral("EP");
    if (kind == QLatin1String("compilation")) return l10n.albumKindCompilation();
    // Unknown and empty kinds end up here, in line with isSingleKind(), which leaves them among
    // the albums.
    return l10n.albumKindAlbum();
}

// "2021-03-04" parses to 2021, 3 and 4; "2021-03" and "2021-03-xx" fall back to the year. An empty
// text splits into one empty part, which is no number, so the result is empty.
QString _localDate(const AppLocalizations& l10n, const QString& released)
{
    QList<std::optional<qint64>> parts;
    for (const QString& part : released.split(QLatin1Char('-'))) {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok);
        parts << (ok ? std::optional<qint64>(value) : std::nullopt);
    }
    if (parts.isEmpty() || !parts[0]) return {};
    if (parts.size() >= 3 && parts[1] && parts[2]) return l10n.dateYearMonthDay(*parts[0], *parts[1], *parts[2]);
    return l10n.dateYear(*parts[0]);
}

artist::ArtistDisc _discCard(const AppLocalizations& l10n, const std::shared_ptr<Source>& source, const Album& album)
{
    artist::ArtistDisc disc;
    const QString sourceId = source->id();
    disc.name = album.name;
    disc.imageUrl = album.imageUrl;
    const std::optional<qint64> year = album.year();
    disc.year = year ? QString::number(*year) : QString();
    disc.route = Route::remote(Route::Kind::remoteAlbum, sourceId, album.id).text();
    disc.kind = _discKind(l10n, album.kind);
    disc.date = _localDate(l10n, album.released);
    disc.count = album.trackCount >= 1 ? l10n.countTracks(album.trackCount) : QString();
    // Captures the source and the id by value, so the action still works after the album record is
    // gone.
    disc.onPlay = [source, id = album.id](AppState& app) {
        async::start(playSourceAlbum(&app, source, id), QStringLiteral("artist page: "));
    };
    return disc;
}

artist::ArtistData _artistData(const AppLocalizations& l10n, const std::shared_ptr<Source>& source,
                               const ArtistPage& page)
{
    return _artistData(l10n, source, page, _tracks(page.tracks, source->id()));
}

artist::ArtistData _artistData(const AppLocalizations& l10n, const std::shared_ptr<Source>& source,
                               const ArtistPage& page, QList<data::Track> hotTracks)
{
    artist::ArtistData data;
    const QString sourceId = source->id();
    data.name = page.artist.name;
    data.imageUrl = page.artist.imageUrl;
    data.following = page.artist.following;
    // Otherwise onFollow stays empty, which tells a source that cannot follow artists from one
    // that can.
    if (source->can(QStringLiteral("followArtist"))) {
        // A plug-in's followArtist sends {id, on} to the plug-in.
        data.onFollow = [source, id = page.artist.id](bool on) { return source->followArtist(id, on); };
    }
    data.hotTracks = std::move(hotTracks);

    // Newest first by the release text; albums without a date go last.
    QList<Album> albums = page.albums;
    // Comparing text matches date order as long as months and days are zero-padded: "2021-03-04"
    // comes before "2021", and an empty text last. The stable sort keeps the source's order for
    // equal dates.
    std::stable_sort(albums.begin(), albums.end(),
                     [](const Album& a, const Album& b) { return a.released > b.released; });
    QList<artist::ArtistDisc> main;
    QList<artist::ArtistDisc> singles;
    for (const Album& album : albums) (isSingleKind(album.kind) ? singles : main) << _discCard(l10n, source, album);
    // Taken from the whole sorted list, so the latest release may be a single; it also stays in
    // its group.
    if (!albums.isEmpty()) data.latest = _discCard(l10n, source, albums.first());
    data.groups = {{l10n.tabAlbums(), main}, {l10n.artistSinglesAndEps(), singles}};

    // A similar artist without an id is still listed, with an empty route.
    for (const Artist& related : page.related)
        data.related << artist::ArtistRelated{
            related.imageUrl, related.name,
            related.id.isEmpty() ? QString() : Route::remote(Route::Kind::remoteArtist, sourceId, related.id).text()};
    return data;
}

}  // namespace remote

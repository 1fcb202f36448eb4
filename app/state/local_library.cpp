#include "state/local_library.h"

#include <QCoroFuture>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>
#include <exception>
#include <numeric>

#include "core/future_result.h"
#include "core/step_probe.h"
#include "music/local/local_index.h"
#include "music/local/local_source.h"
#include "music/local/local_time.h"

namespace {

constexpr qint64 kLocalSpineBase = 42;
constexpr qint64 kSpineTracksCap = 22;

// One copy of each distinct text made per track or album (joined artist
// names repeat along an album).
class Texts {
public:
    QString shared(const QString& text)
    {
        const auto found = pool_.constFind(text);
        if (found != pool_.constEnd()) return *found;
        pool_.insert(text);
        return text;
    }

private:
    QSet<QString> pool_;
};

data::Album viewAlbum(const Album& album, qsizetype trackCount, qint64 newest, Texts& texts)
{
    data::Album view;
    view.id = album.id;
    view.name = album.name;
    if (album.artists.size() == 1) {
        view.artists = album.artists.front().name;
    } else if (!album.artists.isEmpty()) {
        QStringList artists;
        for (const Artist& artist : album.artists) artists << artist.name;
        view.artists = texts.shared(artists.join(QStringLiteral(", ")));
    }
    view.imageUrl = album.imageUrl;
    view.year = album.year().value_or(0);
    view.spineWidth = double(kLocalSpineBase + std::min<qint64>(trackCount, kSpineTracksCap));
    // The album's added text is the time of its newest file.
    view.added = local::localDateTime(newest);
    view.released = data::parseTime(album.released);
    view.copyright = album.copyright;
    return view;
}

struct Outcome {
    LocalLibrary library;
    std::exception_ptr error;
};

Outcome buildOutcome(const std::shared_ptr<const LocalSource>& source)
{
    try {
        return {buildLocalLibrary(source->index()), nullptr};
    } catch (...) {
        return {{}, std::current_exception()};
    }
}

QList<data::Track> allTracks(const std::shared_ptr<const LocalSource>& source)
{
    probe::step("local library: all tracks");
    const local::LocalIndex& index = source->index();
    Texts texts;
    QList<data::Track> tracks;
    tracks.reserve(index.entries().size());
    for (qsizetype row = 0; row < index.entries().size(); ++row) {
        data::Track track = data::Track::of(index.track(row), local::localDateTime(index.entries()[row].modified));
        track.artists = texts.shared(track.artists);
        tracks.append(std::move(track));
    }
    return tracks;
}

}  // namespace

LocalLibrary buildLocalLibrary(const local::LocalIndex& index)
{
    LocalLibrary library;
    Texts texts;
    const QList<Album> albums = index.albumsByName();
    QList<data::Album> views;
    views.reserve(albums.size());
    library.albumTracks.reserve(albums.size());
    for (const Album& album : albums) {
        probe::step("local library: album");
        const local::LocalIndex::AlbumFiles* files = index.albumFiles(album.id);
        QList<data::Track> tracks;
        tracks.reserve(files->rows.size());
        for (const qsizetype row : files->rows) {
            probe::step("local library: track");
            data::Track track = data::Track::of(index.track(row), local::localDateTime(index.entries()[row].modified));
            track.artists = texts.shared(track.artists);
            tracks.append(std::move(track));
        }
        library.albumTracks.insert(album.id, tracks);
        views.append(viewAlbum(album, tracks.size(), files->newest, texts));
    }

    probe::step("local library: sort");
    // Lower-cased once per album, not per comparison.
    QList<QString> keys;
    keys.reserve(views.size());
    QHash<QString, QString> lowered;
    for (const data::Album& view : std::as_const(views)) {
        auto found = lowered.constFind(view.artists);
        if (found == lowered.constEnd()) found = lowered.insert(view.artists, view.artists.toLower());
        keys.append(*found);
    }
    QList<qsizetype> order(views.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (keys[a] != keys[b]) return keys[a] < keys[b];
        return views[a].year < views[b].year;
    });
    library.albums.reserve(views.size());
    QSet<QString> covers;
    for (const qsizetype i : std::as_const(order)) {
        const data::Album& view = views[i];
        library.albums.append(view);
        if (!covers.contains(view.imageUrl)) {
            covers.insert(view.imageUrl);
            library.covers.append(view.imageUrl);
        }
    }
    return library;
}

QCoro::Task<QList<data::Track>> localTracksInWorker(std::shared_ptr<const LocalSource> source)
{
    QCoro::Task<QList<data::Track>> making = async::takeResult(QtConcurrent::run(allTracks, source));
    co_return co_await std::move(making);
}

QCoro::Task<LocalLibrary> buildLocalLibraryInWorker(std::shared_ptr<const LocalSource> source)
{
    QCoro::Task<Outcome> building = async::takeResult(QtConcurrent::run(buildOutcome, source));
    Outcome outcome = co_await std::move(building);
    if (outcome.error) std::rethrow_exception(outcome.error);
    co_return std::move(outcome.library);
}

/*
 * Turns a scanned local source into the lists the state shows: view albums in display order, the
 * tracks of each album, and the distinct covers. The two InWorker coroutines run the work on a
 * pool thread and hand back the finished result. A rescan that found the same files takes over the
 * known lists; otherwise everything is built from the source's index. Repeated artist texts are
 * pooled during a build, so equal ones share memory.
 */
#include "state/local_library.h"

#include <QCoroFuture>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>
#include <exception>
#include <numeric>
#include <optional>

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
    // Returns the copy seen first, so twelve tracks with the same joined artists keep one buffer
    // instead of twelve. QString counts its references, so the texts outlive the pool.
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
    // A single name is used as it is, already sharing the album's text; only a join makes a new
    // one worth pooling.
    if (album.artists.size() == 1) {
        view.artists = album.artists.front().name;
    } else if (!album.artists.isEmpty()) {
        QStringList artists;
        for (const Artist& artist : album.artists) artists << artist.name;
        view.artists = texts.shared(artists.join(QStringLiteral(", ")));
    }
    view.imageUrl = album.imageUrl;
    // An album without a year gets 0 and so sorts ahead of the dated albums of the same artists.
    view.year = album.year().value_or(0);
    // Ten tracks give 52; from 22 tracks on the width stays at 64.
    view.spineWidth = double(kLocalSpineBase + std::min<qint64>(trackCount, kSpineTracksCap));
    // The album's added text is the time of its newest file.
    view.added = local::localDateTime(newest);
    view.released = data::parseTime(album.released);
    view.copyright = album.copyright;
    return view;
}

// Carries a failure out of the worker as a value. Qt's futures wrap a foreign exception in
// QUnhandledException; rethrown from here, it keeps its own type.
struct Outcome {
    LocalLibrary library;
    std::exception_ptr error;
};

// Every album's image address once, in album order.
QList<QString> coversOf(const QList<data::Album>& albums)
{
    QList<QString> covers;
    QSet<QString> seen;
    for (const data::Album& album : albums) {
        if (!seen.contains(album.imageUrl)) {
            seen.insert(album.imageUrl);
            covers.append(album.imageUrl);
        }
    }
    return covers;
}

// The library before, when the source found the same files as the one
// before it: only the track lists other sources put beside its albums go.
std::optional<LocalLibrary> unchangedLibrary(const LocalSource& source, const LocalSource* previous,
                                             LocalLibrary& known)
{
    // Returns before anything is moved out of known, which is consumed only when the files match.
    if (!previous || source.entries() != previous->entries()) return std::nullopt;
    LocalLibrary library;
    library.albums = std::move(known.albums);
    library.albumTracks = std::move(known.albumTracks);
    // A build stores one track list per album, so a different count means lists were added for
    // other albums. With 3 albums and 5 lists, the 3 whose ids match are kept; with equal counts
    // the hash is taken over whole, without copying.
    if (library.albumTracks.size() != library.albums.size()) {
        QHash<QString, QList<data::Track>> local;
        local.reserve(library.albums.size());
        for (const data::Album& album : std::as_const(library.albums)) {
            const auto tracks = library.albumTracks.constFind(album.id);
            if (tracks != library.albumTracks.constEnd()) local.insert(album.id, *tracks);
        }
        library.albumTracks = std::move(local);
    }
    library.covers = coversOf(library.albums);
    library.unchanged = true;
    return library;
}

Outcome buildOutcome(const std::shared_ptr<const LocalSource>& source,
                     const std::shared_ptr<const LocalSource>& previous, LocalLibrary known)
{
    try {
        // The index is asked for only when the files differ, so an unchanged rescan skips that
        // work here.
        if (std::optional<LocalLibrary> same = unchangedLibrary(*source, previous.get(), known))
            return {std::move(*same), nullptr};
        return {buildLocalLibrary(source->index()), nullptr};
    } catch (...) {
        return {{}, std::current_exception()};
    }
}

// Takes the shared pointer because QtConcurrent copies it into the task, which keeps the source
// alive until the worker is done.
QList<data::Track> allTracks(const std::shared_ptr<const LocalSource>& source) { return localTracks(*source); }

}  // namespace

QList<data::Track> localTracks(const LocalSource& source)
{
    probe::step("local library: all tracks");
    const local::LocalIndex& index = source.index();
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
        // Used without a null test: every album listed by the index must have its files there too.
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
    // Albums of the same artists share one lowered text, so each distinct text is lowered once.
    QHash<QString, QString> lowered;
    for (const data::Album& view : std::as_const(views)) {
        auto found = lowered.constFind(view.artists);
        if (found == lowered.constEnd()) found = lowered.insert(view.artists, view.artists.toLower());
        keys.append(*found);
    }
    QList<qsizetype> order(views.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions, so keys and views stay aligned. Beta 2001, alpha 2010 and alpha 1999 give
    // the order 2, 1, 0. Being stable, the sort leaves albums equal in artists and year in the
    // index's name order.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (keys[a] != keys[b]) return keys[a] < keys[b];
        return views[a].year < views[b].year;
    });
    library.albums.reserve(views.size());
    for (const qsizetype i : std::as_const(order)) library.albums.append(views[i]);
    library.covers = coversOf(library.albums);
    return library;
}

QCoro::Task<QList<data::Track>> localTracksInWorker(std::shared_ptr<const LocalSource> source)
{
    QCoro::Task<QList<data::Track>> making = async::takeResult(QtConcurrent::run(allTracks, source));
    co_return co_await std::move(making);
}

QCoro::Task<LocalLibrary> buildLocalLibraryInWorker(std::shared_ptr<const LocalSource> source,
                                                    std::shared_ptr<const LocalSource> previous, LocalLibrary known)
{
    QCoro::Task<Outcome> building =
        async::takeResult(QtConcurrent::run(buildOutcome, std::move(source), std::move(previous), std::move(known)));
    Outcome outcome = co_await std::move(building);
    // Rethrown in the awaiting coroutine, so the caller meets a failed build as an ordinary
    // exception from its co_await.
    if (outcome.error) std::rethrow_exception(outcome.error);
    // A member is not moved implicitly on co_return; without std::move the library would be
    // copied.
    co_return std::move(outcome.library);
}

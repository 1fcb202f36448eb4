/*
 * Turns a chosen artist, playlist or album into a queue through playList, and flips the saved mark
 * of albums. Artist pages come through the cached data access, playlists straight from their
 * source, while an album goes by way of the album store: playAlbumById has putAlbum fill it and
 * playAlbum then reads it back by key. The coroutines that use the state after a wait take a
 * lifetime guard before their first one and await it before they go on. Saving is optimistic: the
 * mark changes at once and is taken back when the source's call fails.
 */
#include <QRandomGenerator>
#include <algorithm>

#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "music/raw_call_source.h"
#include "state/app_state.h"

// Playing artists, playlists and albums from the library, and saving albums.

namespace {

const QString kArtist = QStringLiteral("artist");
const QString kSaveAlbum = QStringLiteral("saveAlbum");

// The queue entries of a source's answer: its available tracks, tagged with the source.
QList<data::Track> playable(const QString& sourceId, const QList<Track>& tracks)
{
    // May come out empty although the source answered, when each track is unavailable;
    // playArtistShuffle then turns to the library.
    QList<data::Track> entries;
    for (const Track& t : tracks) {
        if (!t.unavailable) entries << data::Track::of(t.withSource(sourceId));
    }
    return entries;
}

// The source id and album id of a source-album key ("@<source>/<album>").
struct SourceAlbumKey {
    QString sourceId;
    QString albumId;
};

std::optional<SourceAlbumKey> sourceAlbumKey(const QString& key)
{
    const qsizetype slash = key.indexOf(u'/');
    // A slash at index 1 would leave the source id empty, and -1 means there is none. The first
    // slash is the one that separates: "@src/a/b" gives "src" and "a/b", while "@/b" and a key
    // without "@" give none.
    if (!key.startsWith(u'@') || slash < 2) return std::nullopt;
    return SourceAlbumKey{key.mid(1, slash - 1), key.mid(slash + 1)};
}

bool isSourceError(const std::exception_ptr& error)
{
    // An exception_ptr does not tell its type, so it is rethrown here and sorted by the catch
    // clauses.
    try {
        std::rethrow_exception(error);
    } catch (const SourceError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// ---- Artists ------------------------------------------------------------------

bool AppState::_trackHasArtist(const data::Track& t, const QString& artistId, const QString& lowerName)
{
    // The domain track's artists are preferred to the joined text, as they carry ids. Equal id or
    // equal name is enough, and an empty artistId matches by name alone. The caller passes
    // lowerName already lower-cased.
    if (t.track && !t.track->artists.isEmpty()) {
        return std::any_of(t.track->artists.cbegin(), t.track->artists.cend(), [&](const Artist& artist) {
            return (!artistId.isEmpty() && artist.id == artistId) || artist.name.toLower() == lowerName;
        });
    }
    const QStringList names = t.artists.split(QStringLiteral(", "));
    return std::any_of(names.cbegin(), names.cend(),
                       [&](const QString& part) { return part.trimmed().toLower() == lowerName; });
}

QList<data::Track> AppState::_libraryTracksForArtist(const QString& sourceId, const QString& artistId,
                                                     const QString& name) const
{
    // This copy of the pointer keeps the snapshot alive for the whole loop.
    const std::shared_ptr<SourceLibrary> snapshot = _libraries.value(sourceId);
    if (!snapshot) return {};
    const QString lower = name.toLower();
    QList<data::Track> found;
    for (const data::Track& t : *snapshot->tracks) {
        if (_trackHasArtist(t, artistId, lower)) found << t;
    }
    return found;
}

QCoro::Task<void> AppState::playArtistShuffle(QString sourceId, QString artistId, QString name)
{
    const lifetime::Guard alive(this, &AppState::disposed);
    QList<data::Track> tracks;
    const std::shared_ptr<Source> source = sources_.get(sourceId);
    if (source && !artistId.isEmpty() && source->can(kArtist)) {
        std::exception_ptr failure;
        try {
            QCoro::Task<ArtistPage> load = getData(DataReq<>::artist(sourceId, artistId));
            const ArtistPage page = co_await std::move(load);
            tracks = playable(sourceId, page.tracks);
        } catch (...) {
            // A catch block cannot contain co_await, so the failure is kept and dealt with after
            // the guard has been awaited.
            failure = std::current_exception();
        }
        co_await alive;
        if (failure) {
            // Just a source's own error falls back to the library's tracks; anything else goes on
            // to the caller. The toast appears when the library has nothing by this artist either.
            if (!isSourceError(failure)) std::rethrow_exception(failure);
            tracks = _libraryTracksForArtist(sourceId, artistId, name);
            if (tracks.isEmpty()) {
                misc::showToast(_why(failure, l10n::L().stateLoadFailed()));
                co_return;
            }
        }
    }
    // Still empty here when the source is gone, has no artist pages, no id was given, or the page
    // held nothing playable. If the library has nothing either, the call ends without a message.
    if (tracks.isEmpty()) tracks = _libraryTracksForArtist(sourceId, artistId, name);
    if (tracks.isEmpty()) co_return;
    std::shuffle(tracks.begin(), tracks.end(), *QRandomGenerator::global());
    // Names are lower-cased so that "ABBA" and "Abba" give one queue key, "artist:<source>/abba".
    const QString who = artistId.isEmpty() ? name.toLower() : artistId;
    playList(tracks, QStringLiteral("artist:") + sourceId + u'/' + who, name);
}

// ---- Playlists and albums -------------------------------------------------------

QCoro::Task<void> AppState::playPlaylist(QString sourceId, QString playlistId)
{
    const std::shared_ptr<Source> source = sources_.get(sourceId);
    if (!source) co_return;
    const lifetime::Guard alive(this, &AppState::disposed);
    try {
        QCoro::Task<Playlist> load = source->playlist(playlistId);
        const Playlist playlist = co_await std::move(load);
        co_await alive;
        playList(playable(sourceId, playlist.tracks), QStringLiteral("playlist:") + sourceId + u'/' + playlistId,
                 playlist.name);
    } catch (const SourceError& error) {
        // The load can throw before the guard was awaited, so the handler has to test it itself
        // before showing a toast.
        if (alive) misc::showToast(error.message().isEmpty() ? l10n::L().toastPlayPlaylistFailed() : error.message());
    }
}

QCoro::Task<void> AppState::playAlbumById(QString key)
{
    // A stored list plays without asking the source. An empty one counts as not loaded and is
    // fetched again.
    if (const std::optional<QList<data::Track>> stored = albumTracks(key); stored && !stored->isEmpty()) {
        playAlbum(key);
        co_return;
    }
    // A key not in source-album form, such as a local album's, names no source to load from, so
    // nothing is played.
    const std::optional<SourceAlbumKey> parts = sourceAlbumKey(key);
    if (!parts) co_return;
    const std::shared_ptr<Source> source = sources_.get(parts->sourceId);
    if (!source) co_return;
    const lifetime::Guard alive(this, &AppState::disposed);
    try {
        QCoro::Task<AlbumPage> load = source->album(parts->albumId);
        const AlbumPage page = co_await std::move(load);
        co_await alive;
        // Has to come before playAlbum, which takes its tracks from the store. putAlbum forms the
        // key from the page's own album id, so that id must be the one asked for.
        putAlbum(parts->sourceId, page);
        playAlbum(key);
    } catch (const SourceError& error) {
        if (alive) misc::showToast(error.message().isEmpty() ? l10n::L().toastPlayAlbumFailed() : error.message());
    }
}

void AppState::playAlbum(const QString& key, std::optional<bool> shuffled, qint64 start)
{
    // Does nothing for a key whose tracks are not stored; it does not load them. Without a stored
    // view the queue still plays, under an empty name.
    const auto tracks = _albumTracks.constFind(key);
    if (tracks == _albumTracks.constEnd()) return;
    const std::optional<data::Album> album = albumOf(key);
    playList(*tracks, QStringLiteral("album:") + key, album ? album->name : QString(), shuffled, start);
}

// ---- Saved albums ----------------------------------------------------------------

void AppState::markSaved(const QString& key, bool on)
{
    // Changes the set and tells nobody; toggleSaveAlbum notifies the listeners itself after each
    // call.
    if (on)
        savedAlbumKeys_.insert(key);
    else
        savedAlbumKeys_.remove(key);
}

QCoro::Task<void> AppState::saveAlbumCall(std::shared_ptr<Source> source, QString albumId, bool on)
{
    // The plugin pointer points into the source, which the by-value shared pointer keeps alive
    // until the call returns. Plug-ins get the new state as the parameter "on", so one operation
    // both saves and removes.
    if (RawCallSource* plugin = rawCallerOf(source.get())) {
        Json params = {{"id", json::toStd(albumId)}, {"on", on}};
        co_await plugin->raw(kSaveAlbum, std::move(params));
    } else {
        QCoro::Task<void> call = source->saveAlbum(albumId, on);
        co_await std::move(call);
    }
}

QCoro::Task<void> AppState::toggleSaveAlbum(data::Album album)
{
    const lifetime::Guard alive(this, &AppState::disposed);
    const QString key = album.id;
    // The wanted state is fixed here, before the wait; the call, the rollback and the toast below
    // all use this value and do not read the set again.
    const bool on = !savedAlbumKeys_.contains(key);
    markSaved(key, on);
    notifyListeners(StateArea::library);

    const std::optional<SourceAlbumKey> parts = sourceAlbumKey(key);
    const std::shared_ptr<Source> source = parts ? sources_.get(parts->sourceId) : nullptr;
    // An album whose source is missing or cannot save skips this block: its mark stays changed in
    // memory and the success toast is still shown.
    if (source && source->can(kSaveAlbum)) {
        std::exception_ptr failure;
        try {
            co_await saveAlbumCall(source, parts->albumId, on);
        } catch (...) {
            failure = std::current_exception();
        }
        co_await alive;
        if (failure) {
            // Whatever the failure was, the mark returns to what it was before the press, and
            // listeners are told a second time since they have already shown the new state.
            markSaved(key, !on);
            notifyListeners(StateArea::library);
            const auto& l = l10n::L();
            misc::showToast(_why(failure, on ? l.toastSaveAlbumFailed() : l.toastUnsaveAlbumFailed()));
            co_return;
        }
        // Reached once the source has accepted the change, so a refused one does not get this far.
        _libraryAlbum(source, album, on);
    }
    misc::showToast(on ? l10n::L().toastAlbumSaved(album.name) : l10n::L().toastAlbumUnsaved());
}

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>
#include <algorithm>

#include "core/async.h"
#include "core/background_release.h"
#include "core/heap_trim.h"
#include "core/lenient.h"
#include "core/lifetime.h"
#include "core/system.h"
#include "core/toast.h"
#include "covers/cover_color.h"
#include "l10n/l10n.h"
#include "music/local/cache_folder.h"
#include "music/local/local_source.h"
#include "music/source.h"
#include "state/app_state.h"
#include "state/local_library.h"
#include "state/source_library.h"

// The local library: the music folders setting, the scan that rebuilds the
// local source, and the sorted album list with each album's tracks.

namespace {

// Whether `child` lies strictly inside `parent`, by their texts.
bool isWithin(const QString& parent, const QString& child)
{
    const QString p = QDir::cleanPath(parent);
    const QString c = QDir::cleanPath(child);
    if (p == c) return false;
    return c.startsWith(p.endsWith(u'/') ? p : p + u'/');
}

// A library page's snapshot of a newly scanned local source, complete (its
// tracks, albums and artists), as a load would fill it. Made on a worker
// thread: the page then changes from the previous library to this one in one
// step, without passing through its loading state.
std::shared_ptr<SourceLibrary> completeLocalSnapshot(const std::shared_ptr<const LocalSource>& source,
                                                     QList<data::Album> albums, const QDateTime& at)
{
    auto snapshot = std::make_shared<SourceLibrary>(at);
    QList<data::Track> tracks = localTracks(*source);
    snapshot->artists = freeze(AppState::_libraryArtists(kLocalSourceId, tracks, albums, source->index().artists()));
    snapshot->tracks = freeze(std::move(tracks));
    snapshot->albums = freeze(std::move(albums));
    return snapshot;
}

}  // namespace

const QStringList& AppState::musicFolders()
{
    if (!_musicFolders) {
        const Json& prefs = _prefs();
        const Json& saved = models::field(prefs, "musicFolders");
        if (saved.is_array()) {
            QStringList folders;
            for (const Json& folder : saved) folders << models::textForm(folder);
            _musicFolders = folders;
        } else {
            _musicFolders = defaultMusicFolders();
        }
    }
    return *_musicFolders;
}

void AppState::setMusicFolders(const QStringList& folders)
{
    _musicFolders = folders;
    Json list = Json::array();
    for (const QString& folder : folders) list.push_back(json::toStd(folder));
    _savePrefs(Json{{"musicFolders", list}});
}

QStringList AppState::defaultMusicFolders()
{
    const QString home = sys::homeDir();
    const QString base = home.isEmpty() ? QString() : home + u'/';
    QStringList folders;
    for (const QString& candidate : {base + QStringLiteral("Music"), base + QStringLiteral("Documents/Music")}) {
        if (QFileInfo(candidate).isDir()) folders << candidate;
    }
    return folders;
}

QString AppState::_cacheDir() { return local::cacheFolder(); }

QCoro::Task<void> AppState::loadLibrary() { return scans_.request(); }

QCoro::Task<void> AppState::rescanLibrary()
{
    const lifetime::Guard alive(this);
    QCoro::Task<void> load = loadLibrary();
    co_await std::move(load);
    if (alive && localAlbums_.isEmpty()) misc::showToast(l10n::L().sourceNoMusicFound());
}

QCoro::Task<void> AppState::addMusicFolder(QString path)
{
    const QString folder = QDir::cleanPath(path);
    const QStringList& listed = musicFolders();
    const bool covered = std::any_of(listed.cbegin(), listed.cend(), [&folder](const QString& known) {
        return known == folder || isWithin(known, folder);
    });
    if (covered) {
        misc::showToast(l10n::L().sourceFolderAlreadyScanned());
        co_return;
    }
    QStringList folders;
    for (const QString& known : listed) {
        if (!isWithin(folder, known)) folders << known;
    }
    folders << folder;
    setMusicFolders(folders);
    QCoro::Task<void> rescan = rescanLibrary();
    co_await std::move(rescan);
}

QCoro::Task<void> AppState::removeMusicFolder(QString path)
{
    QStringList folders = musicFolders();
    folders.removeAll(path);
    setMusicFolders(folders);
    QCoro::Task<void> load = loadLibrary();
    co_await std::move(load);
}

QCoro::Task<void> AppState::_scanLocal()
{
    const lifetime::Guard alive(this, &AppState::disposed);

    // The previous source keeps serving until the new one is complete.
    auto fresh = std::make_shared<LocalSource>(musicFolders(), _cacheDir());
    const bool rescanning = localSource_ != nullptr;
    // Files unchanged since the scan before keep the tags read then.
    QCoro::Task<void> scan = fresh->scan(localSource_);
    co_await std::move(scan);
    co_await alive;

    // Albums and track lists are made off the main loop, from the new source's
    // albums section and album pages; here the finished lists only change hands.
    // When the files are those of the source before, its lists are kept.
    LocalLibrary known;
    known.albums = localAlbums_;
    known.albumTracks = _albumTracks;
    QCoro::Task<LocalLibrary> building = buildLocalLibraryInWorker(fresh, localSource_, std::move(known));
    LocalLibrary built = co_await std::move(building);
    co_await alive;

    // A complete snapshot the pages may have is replaced by a complete one.
    std::shared_ptr<SourceLibrary> replaced = _libraries.value(kLocalSourceId);
    std::shared_ptr<SourceLibrary> rebuilt;
    if (replaced && !built.unchanged && replaced->loading.isEmpty() && replaced->errors.isEmpty()) {
        QFuture<std::shared_ptr<SourceLibrary>> making =
            QtConcurrent::run(completeLocalSnapshot, std::shared_ptr<const LocalSource>(fresh), built.albums, now());
        rebuilt = co_await making;
        co_await alive;
    }

    // Source, albums and track lists change together, in one step.
    QCoro::Task<void> removal = sources_.remove(kLocalSourceId);
    sources_.add(fresh);
    localSource_ = fresh;
    // The previous library is freed on a pool thread.
    async::releaseInBackground(std::exchange(_albumTracks, std::move(built.albumTracks)));
    async::releaseInBackground(std::exchange(localAlbums_, std::move(built.albums)));
    // A snapshot made again from the same files would be the same: the pages
    // keep what they built from it.
    if (std::shared_ptr<SourceLibrary> shown = _libraries.value(kLocalSourceId);
        shown && (!built.unchanged || !shown->errors.isEmpty())) {
        _libraries.remove(kLocalSourceId);
        if (rebuilt && shown == replaced) _libraries.insert(kLocalSourceId, std::move(rebuilt));
        async::releaseInBackground(std::move(shown));
    }
    if (rebuilt) async::releaseInBackground(std::move(rebuilt));
    // This frame's share of the snapshot replaced may be its last one: it
    // would otherwise free every track of the old library on the main loop
    // when the scan ends.
    if (replaced) async::releaseInBackground(std::move(replaced));
    co_await std::move(removal);
    co_await alive;

    QCoro::Task<void> palettes = CoverColors::instance().preload(built.covers);
    co_await std::move(palettes);
    co_await alive;

    const bool focused = std::any_of(localAlbums_.cbegin(), localAlbums_.cend(),
                                     [this](const data::Album& album) { return album.id == session_.focusedAlbum; });
    if (!localAlbums_.isEmpty() && !focused) session_.focusedAlbum = localAlbums_.constFirst().id;
    notifyListeners(StateArea::library | StateArea::sources);
    // The previous library is freed on pool threads, by this scan now and by
    // the pages that showed it once they have the new one: the heap goes back
    // to the system after those frees.
    if (rescanning) async::trimHeapAfterReleases();
}

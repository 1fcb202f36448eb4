#pragma once

// The one central store of the program and its command surface. Its fields
// are private: everyone reads them through the const accessors and changes
// them through the operations, the plain session fields through update().
// Every operation that changes something ends in notifyListeners() with the
// areas it changed (state_area.h), and each area has a change signal of its
// own: a view listens to the areas it reads (StateBinding), never to all of
// them. Position ticks go only to positionNotifier.
//
// Implementation files are split by concern: app_state.cpp (construction,
// settings, notification, shut-down) and one file per area of operations,
// named in the sections below. The playback core (queue, transport, the
// engine and its synchronisation, preload, volume, the player file and
// stations) is the Player it owns (state/player.h); the state forwards what
// views and the MCP server call of it and signals the areas it changed.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "cache/audio_cache.h"
#include "cache/swr.h"
#include "core/delays.h"
#include "core/json.h"
#include "core/load_coalescer.h"
#include "core/shared_result.h"
#include "core/value_notifier.h"
#include "music/audio_backend.h"
#include "music/comment_feed.h"
#include "music/models.h"
#include "music/source.h"
#include "plugin/installer_settings.h"
#include "plugin/plugin_manifest.h"
#include "plugin/plugin_package.h"
#include "plugin/plugin_source.h"
#include "state/app_state_options.h"
#include "state/data.h"
#include "state/library_artist.h"
#include "state/mcp_service.h"
#include "state/player.h"
#include "state/programs_on_install.h"
#include "state/requests.h"
#include "state/search_hit.h"
#include "state/session_fields.h"
#include "state/sign_in_prompt.h"
#include "state/source_library.h"
#include "state/state_area.h"
#include "telemetry/analytics.h"

class LocalSource;
struct AppStateTestAccess;
struct EditablePlaylists;

// A source's similar tracks as the views show them, kept with the answer
// they were made from: the same answer gives the same list object.
struct SimilarView {
    QList<Track> answer;
    std::shared_ptr<const QList<data::Track>> tracks;
};
using SimilarTracks = std::shared_ptr<const QList<data::Track>>;

// Panels of the now-playing view.
enum class NpTab { lyrics, queue, similar, comments };
QString npTabName(NpTab tab);

// How the lyric view shows translations.
enum class LyricMode { both, trans };

class AppState : public QObject, private PlayerHost {
    Q_OBJECT

public:
    explicit AppState(AppStateOptions options = {}, QObject* parent = nullptr);
    ~AppState() override;

    // Shut-down in a fixed order; runs once.
    void dispose();
    bool disposed() const { return disposed_; }

    // ---- Notification (app_state.cpp) ---------------------------------------
    // Emits the change signal of every given area and anyAreaChanged, then
    // arms the player-file save and the page analytics (also when no area is
    // given). Handed as a callback to code that must notify.
    void notifyListeners(StateAreas areas);
    // One notification of the areas after the current turn of the event loop,
    // however often it is called before; the areas of all calls add up.
    void _notifySoon(StateAreas areas);
    // Runs a change of the plain session fields, then notifies the areas of
    // the fields it changed. The one way views set them.
    void update(const std::function<void(SessionFields&)>& change);
    // The change signal of an area.
    using AreaSignal = void (AppState::*)();
    static AreaSignal areaSignal(StateArea area);

    // ---- Settings -----------------------------------------------------------
    // <support>: where every settings, state, cache and log file lives.
    static QString supportDir();
    static QString _prefsPath();
    // The content of prefs.json as read once and kept with every change
    // since (read again only when another program changed the file).
    static const Json& _prefs();
    // Merges the given keys into prefs.json; the file is written off the
    // main loop, and a file that cannot be written is told once.
    static void _savePrefs(const Json& changes);

    // ---- Reading the state --------------------------------------------------
    // Views, the shell and the MCP server read the fields through these and
    // change them only through the operations below (the session fields
    // through update). The bookkeeping of the operations (timers, keys of the
    // track synchronisation and the preload, requests in flight) has no
    // accessor.

    // Navigation.
    const QStringList& backStack() const { return backStack_; }
    qint64 navSerial() const { return navSerial_; }
    bool wentBack() const { return wentBack_; }
    // Counts the requests for the search field's focus; listen to its changed().
    const IntNotifier& searchFocus() const { return searchFocus_; }
    bool nowPlayingOpen() const { return nowPlayingOpen_; }
    NpTab npTab() const { return npTab_; }
    LyricMode lyricMode() const { return lyricMode_; }

    // Sources and plug-ins.
    const Sources& sources() const { return sources_; }
    const QList<std::shared_ptr<plugin::PluginSource>>& plugins() const { return plugins_; }
    bool pluginsLoaded() const { return pluginsLoaded_; }
    // Why a plug-in is not running, by plug-in folder.
    const QMap<QString, QString>& pluginErrors() const { return pluginErrors_; }
    const QMap<QString, plugin::PluginManifest>& disabledManifests() const { return disabledManifests_; }
    // Newer versions found, by plug-in id.
    const QMap<QString, QString>& pluginUpdates() const { return pluginUpdates_; }
    // Where the plug-in installer fetches from.
    const plugin::InstallerSettings& installerSettings() const { return options_.installer; }
    bool updatesChecked() const { return updatesChecked_; }

    // Library.
    const std::shared_ptr<LocalSource>& localSource() const { return localSource_; }
    const QList<data::Album>& localAlbums() const { return localAlbums_; }
    bool scanning() const { return scanning_; }
    const QSet<QString>& savedAlbumKeys() const { return savedAlbumKeys_; }

    // Accounts.
    const QMap<QString, Account>& accounts() const { return accounts_; }
    const QSet<QString>& signingIn() const { return signingIn_; }
    const std::optional<SignInPrompt>& signInPrompt() const { return signInPrompt_; }
    // The remembered account id of each source.
    const QMap<QString, QString>& accountIds() const { return accountIds_; }

    // Search history.
    const QStringList& searchQueries() const { return searchQueries_; }
    const QList<SearchHit>& searchHits() const { return searchHits_; }

    // Queue and playback: the player's (state/player.h).
    const QList<data::Track>& queue() const { return player_->queue(); }
    qint64 index() const { return player_->index(); }
    bool playing() const { return player_->playing(); }
    const QString& from() const { return player_->from(); }
    const QString& name() const { return player_->name(); }
    const std::optional<QList<data::Track>>& unshuffledOrder() const { return player_->unshuffledOrder(); }
    // The playback position in seconds; views that show it listen to its changed().
    const DoubleNotifier& positionNotifier() const { return player_->positionNotifier(); }
    // Views that show the position say whether they are seen (StateBinding::bindPosition).
    void setPositionShown(const QObject* view, bool shown) { player_->setPositionShown(view, shown); }
    void forgetPositionView(const QObject* view) { player_->forgetPositionView(view); }
    // The engine follows every change of the position: some view shows it.
    bool positionFollowed() const { return player_->positionFollowed(); }
    double volume() const { return player_->volume(); }
    bool muted() const { return player_->muted(); }
    bool shuffle() const { return player_->shuffle(); }
    bool repeat() const { return player_->repeat(); }
    bool scrubbing() const { return player_->scrubbing(); }
    bool stationLoading() const { return player_->stationLoading(); }
    const QSet<QString>& liked() const { return liked_; }
    const QList<data::LyricLine>& loadedLyrics() const { return loadedLyrics_; }
    const std::optional<QString>& lyricsKey() const { return lyricsKey_; }

    // Settings and the session fields.
    const SessionFields& session() const { return session_; }
    int accentIndex() const { return session_.accentIndex; }
    bool miniLyric() const { return session_.miniLyric; }
    bool minimizeToTray() const { return session_.minimizeToTray; }
    const QString& focusedAlbum() const { return session_.focusedAlbum; }
    int libraryTab() const { return session_.libraryTab; }
    int albumSort() const { return session_.albumSort; }
    const QString& lang() const { return lang_; }
    const McpConfig& mcpConfig() const { return mcpConfig_; }
    // The audio disk cache's size limit in bytes.
    qint64 audioCacheMaxBytes() const;

    // ---- Sources as navigation sees them (sources.cpp) ---------------------
    // The chosen source when it is registered, else "local".
    QString sourceId() const;
    // The chosen source as the settings keep it, registered or not (a plug-in
    // that has not loaded yet).
    const QString& savedSourceId() const { return _sourceId; }
    bool remote() const { return sourceId() != QLatin1String("local"); }
    // Whether the local library is shown. Before the first plug-in load a
    // chosen plug-in that is not registered yet still counts as chosen.
    bool localMode() const;
    bool hasHome() const { return _hasTab(QStringLiteral("home")); }
    bool hasDiscover() const { return _hasTab(QStringLiteral("browse")); }
    // Whether the current source offers the page op ("home" or "browse"); a
    // chosen plug-in that is not registered yet offers both until the
    // plug-ins have loaded.
    bool _hasTab(const QString& op) const;

    // ---- Source selection and plug-in life cycle (plugins.cpp,
    //      plugin_lifecycle.cpp, plugin_management.cpp) -----------------------
    // The plug-in ids of "disabledPlugins" and "allowPrograms", and the map
    // id -> install link of "pluginOrigins"; read fresh at every call (a value
    // of another type counts as none).
    static QSet<QString> _disabledIds();
    static QSet<QString> allowPrograms();
    static QMap<QString, QString> pluginOrigins();
    // <support>/plugins
    static QString pluginsDir();
    // Selects a source; the one already shown changes nothing.
    void setSource(const QString& id);
    // (Re)starts every installed plug-in that is not switched off. A call
    // while a load runs waits for it and for one more load after it (every
    // such call shares that one).
    QCoro::Task<void> loadPlugins();
    // The stop callback of every registered plug-in: restarts it, or drops it
    // when it stopped again within the restart window.
    void _pluginStopped(plugin::PluginSource* source);
    QCoro::Task<void> _restartPlugin(std::shared_ptr<plugin::PluginSource> source);
    void _dropPlugin(const std::shared_ptr<plugin::PluginSource>& source, const QString& text);
    QCoro::Task<void> setPluginEnabled(QString id, bool enabled);
    QCoro::Task<void> setAllowPrograms(QString id, bool allowed);
    // Values by setting key; only those that differ from the current ones
    // are set, and only a change drops the plug-in's cached data.
    QCoro::Task<void> setPluginSettings(std::shared_ptr<plugin::PluginSource> source, QMap<QString, QString> values);
    // Fetch a package for review; InstallError reaches the caller.
    QCoro::Task<plugin::PluginPackage> fetchPluginPackage(QString link);
    QCoro::Task<plugin::PluginPackage> fetchPluginFolder(QString folder);
    // Installs a reviewed package in place of the installed plug-in of its
    // id (running or switched off), then reloads the plug-ins. The
    // permission to start programs carries over only to a package that asks
    // for none the user did not allow (programsOnInstall).
    QCoro::Task<void> installPluginPackage(plugin::PluginPackage package);
    // What installing a package with this manifest does to the permission to
    // start programs: the programs the user allowed are those the installed
    // plug-in of the id (running or switched off) asks for.
    ProgramsOnInstall programsOnInstall(const plugin::PluginManifest& manifest) const;
    // Deletes the plug-in's folder (a direct child of the plug-ins folder) and
    // its data, forgets its settings and reloads. An empty id (a plug-in that
    // failed to start) deletes only the folder.
    QCoro::Task<void> uninstallPlugin(QString id, QString folder);
    // Looks for newer releases of plug-ins installed from the code host; once
    // per process.
    QCoro::Task<void> checkPluginUpdates();
    // The daily report's events about the sources and plug-ins.
    telemetry::SnapshotEvents analyticsSnapshot() const;

    // ---- Navigation (navigation.cpp) ---------------------------------------
    // Delays of the timed refresh: after the first plug-in load; after a
    // source switch or a dropped cache (the default); after a change of
    // language, sign-in or sign-out.
    static constexpr std::chrono::milliseconds kRefreshAfterPluginLoad{1000};
    static constexpr std::chrono::milliseconds kRefreshDelay{2000};
    static constexpr std::chrono::milliseconds kRefreshNow{0};
    static constexpr int kHomeTab = 0;
    static constexpr int kDiscoverTab = 1;
    static constexpr int kLibraryTab = 2;
    static constexpr int kSearchTab = 3;

    // "@<sourceId>/<album id>" (the "/" at index 2 or later) gives the remote
    // album route; any other key "/album/<encoded key>".
    static QString albumRoute(const QString& key);
    // The page kind analytics reports: "/", "/library/<tab>" or "/<first part>".
    static QString pageKind(const QString& route);
    // None unless the id is not empty and the source is registered and can "artist".
    std::optional<QString> artistRouteFor(const QString& sourceId, const QString& id) const;
    // The remote album route of the entry's track when its source can "album".
    std::optional<QString> albumRouteOf(const data::Track& track) const;

    // The current route: the last entry of the back stack.
    QString path() const { return backStack_.last(); }
    void go(const QString& route);
    // Closes the now-playing view, then goes.
    void open(const QString& route);
    void replace(const QString& route);
    void back();
    void forward();
    void goTab(int tab);
    void focusSearch();
    QList<int> visibleTabs() const;
    void openNowPlaying(std::optional<NpTab> tab = std::nullopt);
    void closeNowPlaying();
    void setNpTab(NpTab tab);

    // The start page of the current source.
    QString _startPath() const;
    void _pickStart();
    void _resetToStart();
    void _leaveMissingTabs();
    // Reports the page or now-playing tab when it differs from the last one.
    void _trackPage();

    // Stores the language code ("system" for one that is not in the table).
    void setLang(const QString& code);
    QStringList homeLayout(const QString& pageKey) const;
    std::optional<QStringList> savedHomeLayout(const QString& pageKey) const;
    void rememberHomeLayout(const QString& pageKey, const QStringList& layout);

    void _scheduleRefresh(std::chrono::milliseconds delay = kRefreshDelay);
    // Revalidates the current plug-in source's home and discover pages, then
    // schedules itself again.
    void _refreshIdle();

    // ---- Cached data access (data_access.cpp, data_access.h) ---------------
    // "<sourceId>@<account id or guest>": keeps the data of accounts apart.
    QString cacheSpace(const QString& sourceId) const override;
    // "<cache space>/<plug-in language>/<request key>".
    QString _cacheKey(const DataReqBase& req) const;
    // The cached value, decoded; none when nothing usable is cached. For a
    // plug-in also starts a background refresh when the entry is due. Views
    // call it while they build: it never throws (a value that cannot be
    // decoded is logged and gives none; loadData reports the error).
    template <typename T>
    std::optional<T> peekData(const DataReq<T>& req);
    // peekData with the stored result the value came from, which tells a
    // refreshed result from the one held before even when the two are equal.
    template <typename T>
    std::optional<DataHit<T>> peekDataHit(const DataReq<T>& req);
    // Loads the value; one load per key runs at a time. Fails with a
    // SourceError when the source is not registered.
    template <typename T>
    QCoro::Task<T> loadData(DataReq<T> req);
    // The cached value at once when there is one, else loadData.
    template <typename T>
    QCoro::Task<T> getData(DataReq<T> req);
    // Forgets the cached result of the request (and, for a plug-in, of every
    // longer key that starts with its key).
    void dropData(const DataReqBase& req);
    void _watchCache();

    // ---- Search history (search_history.cpp) -------------------------------
    static constexpr int kMaxSearchQueries = 12;
    static constexpr int kMaxSearchHits = 8;
    static QString _historyPath();
    void rememberQuery(const QString& text);
    void rememberHit(const SearchHit& hit);
    void forgetHit(const SearchHit& hit);
    void clearSearchQueries();
    void _loadSearchHistory();
    void _saveSearchHistory();

    // ---- MCP server (mcp.cpp) -----------------------------------------------
    // The endpoint, created at first use.
    McpService& mcp();
    // Starts the server when the saved settings enable it.
    QCoro::Task<void> startMcpIfEnabled();
    // Stores new settings (a token is generated when one is required and
    // missing) and applies them to the server.
    QCoro::Task<void> updateMcpConfig(McpConfig config);
    bool hasMcp() const { return mcp_ != nullptr; }

    // ---- Queue and playback control: the player's (state/player.h) ----------
    // The current item, or an empty entry when the queue is empty.
    data::Track track() const { return player_->track(); }
    // Some queue item can be played (has a model track).
    bool hasQueue() const { return player_->hasQueue(); }
    // The items after the current one.
    QList<data::Track> upNext() const { return player_->upNext(); }
    // The position as a share of the current item's duration, 0..1.
    double progress() const { return player_->progress(); }
    QString queueName() const;
    // The page the queue was started from, when it is an album or a playlist.
    std::optional<QString> queueFromRoute() const;
    // Seconds into the current item; views listen to positionNotifier.
    double position() const { return player_->position(); }
    void setPosition(double seconds) { player_->setPosition(seconds); }

    void playTrack(const data::Track& t) { player_->playTrack(t); }
    void playList(QList<data::Track> tracks, const QString& origin = {}, const QString& title = {},
                  std::optional<bool> shuffled = std::nullopt, qint64 start = 0)
    {
        player_->playList(std::move(tracks), origin, title, shuffled, start);
    }
    void playQueueAt(qint64 i) { player_->playQueueAt(i); }
    void addToQueue(const data::Track& t) { player_->addToQueue(t); }
    void addNext(const data::Track& t) { player_->addNext(t); }
    void removeQueueAt(qint64 i) { player_->removeQueueAt(i); }
    void clearQueue() { player_->clearQueue(); }
    void togglePlay() { player_->togglePlay(); }
    void play() { player_->play(); }
    void pause() { player_->pause(); }
    void next() { player_->next(); }
    void prev() { player_->prev(); }
    void toggleRepeat() { player_->toggleRepeat(); }
    void toggleShuffle() { player_->toggleShuffle(); }
    // f: share of the duration, 0..1.
    void seek(double f) { player_->seek(f); }
    void seekBy(double seconds) { player_->seekBy(seconds); }
    void scrub(double f) { player_->scrub(f); }
    void setVolume(double v) { player_->setVolume(v); }
    void volumeBy(double delta) { player_->volumeBy(delta); }
    void toggleMute() { player_->toggleMute(); }
    static QString _playerPath() { return Player::playerPath(); }

    // ---- Local library scan (library_scan.cpp) -----------------------------
    // The folders the local source scans: the settings key "musicFolders",
    // else the default folders that exist at the first call.
    const QStringList& musicFolders();
    // Scans the folders and rebuilds the local source and localAlbums. One
    // scan runs at a time: a call during a scan waits for one more scan that
    // starts after it (every such call shares it), and scanning stays true
    // until the last scan ends. A failure reaches the callers of that scan.
    QCoro::Task<void> loadLibrary();
    // loadLibrary(), then "No music found" when no album was found.
    QCoro::Task<void> rescanLibrary();
    // A folder inside a listed one (or listed itself) is refused with a
    // toast; a parent takes the place of the listed folders inside it.
    QCoro::Task<void> addMusicFolder(QString path);
    QCoro::Task<void> removeMusicFolder(QString path);
    // <home>/Music and <home>/Documents/Music, those that exist now.
    static QStringList defaultMusicFolders();
    // One scan: builds the new source and its albums, then swaps them in together.
    QCoro::Task<void> _scanLocal();
    // The cache folder of released.json and the covers taken from local files.
    static QString _cacheDir();

    // ---- Library albums and artists (library_albums.cpp) -------------------
    // The view album of another source's album; stored unless its key is.
    data::Album _shelfAlbum(const QString& sourceId, const Album& album);
    // Stores an album page a source answered, with its playable tracks; the key.
    QString putAlbum(const QString& sourceId, const AlbumPage& page);
    // The same with the tracks albumTracksOf made of the page (on a worker
    // thread, for a page of many tracks).
    QString putAlbum(const QString& sourceId, const AlbumPage& page, QList<data::Track> tracks);
    // The playable tracks of an album page as the library keeps them, each
    // with a source. Reads nothing of the state: any thread may run it.
    static QList<data::Track> albumTracksOf(const QString& sourceId, const AlbumPage& page);
    std::optional<data::Album> albumOf(const QString& key) const;
    std::optional<QList<data::Track>> albumTracks(const QString& key) const;
    // The artists of a library snapshot: the source's own (when it gives
    // any) or those the tracks (else the albums) name, most counted first.
    // Reads nothing of the state, so a worker thread may run it.
    static QList<LibraryArtist> _libraryArtists(const QString& sourceId, const QList<data::Track>& tracks,
                                                const QList<data::Album>& albums, const QList<Artist>& sourceArtists);
    // Fills a missing release date from the release-date cache.
    data::Album _withCachedRelease(const data::Album& album);
    // The view album a save puts into a library: no release date, no copyright.
    static data::Album _savedShelfAlbum(const data::Album& album, const QDateTime& added);

    // ---- Library snapshots (source_library.cpp, library_load.cpp,
    //      plugin_library_load.cpp) ----------------------------------------------
    // A plug-in library is refreshed at most this often when a library page is shown.
    static constexpr std::chrono::milliseconds kLibraryRefreshInterval = std::chrono::seconds(30);
    // A paged part asks at most this many pages.
    static constexpr int kMaxLibraryPages = 400;
    // The current source's snapshot, created (and its load scheduled for the
    // next turn of the event loop) on first use; null for the local source
    // without albums and for a source that is not registered. Never notifies.
    std::shared_ptr<SourceLibrary> library();
    bool hasLibrary() const { return !localAlbums_.isEmpty(); }
    // Drops the current source's snapshot; the next library() builds a new one.
    void reloadLibrary();
    // Refreshes the current plug-in source's snapshot unless one runs, a part
    // still loads, or the last load started less than the interval ago.
    void refreshLibrary();
    // The application came back to the foreground.
    void onAppResume() { _refreshLibraryIfShown(); }
    // Fills every part of the snapshot; completes when all have settled.
    QCoro::Task<void> _loadLibrary(std::shared_ptr<Source> source, std::shared_ptr<SourceLibrary> library);
    // The plug-in loader: stored copies first, then every part page by page
    // through the raw call, stored again.
    QCoro::Task<void> _loadPluginLibrary(std::shared_ptr<Source> source, std::shared_ptr<SourceLibrary> library,
                                         bool canLibrary, LibraryStale stale);
    // The snapshot of a source whose library is its liked tracks and saved
    // albums (one without "library"); null for others and without a snapshot.
    std::shared_ptr<SourceLibrary> _streamingLibrary(const std::shared_ptr<Source>& source) const;
    // The library snapshot of the album's source follows an accepted save.
    void _libraryAlbum(const std::shared_ptr<Source>& source, const data::Album& album, bool on);
    // The test a load of this snapshot carries.
    LibraryStale _libraryStaleTest(const QString& sourceId, const std::shared_ptr<SourceLibrary>& library);

    // ---- Release dates (release_dates.cpp) ---------------------------------
    // Lookups of one pass in flight at a time.
    static constexpr int kReleaseLookups = 6;
    // The release-date cache, read from released.json at the first call.
    QMap<QString, QString>& _releasedCache();
    // <cache folder>/released.json
    static QString _releasedFile();
    // Asks the source's album pages for the dates the snapshot's albums lack,
    // keeps every answer and writes the cache file; failures are absorbed.
    QCoro::Task<void> _fillReleased(std::shared_ptr<Source> source, std::shared_ptr<SourceLibrary> library,
                                    LibraryStale stale);

    // ---- Hot searches, comment feeds and menu actions (hot_searches.cpp,
    //      comment_feeds.cpp, menu_actions.cpp) ------------------------------
    static constexpr qsizetype kMaxCommentFeeds = 12;
    // The source's hot-search words; empty on any failure.
    QCoro::Task<QList<HotSearch>> hotSearches(QString sourceId);
    // The feed of the track's comments in that order, kept among the last
    // twelve used; null when its source has no comments.
    std::shared_ptr<CommentFeed> commentsOf(const data::Track& t, CommentSort sort);
    bool canComments() const;
    // Runs a source's own track-menu entry and does what its result asks.
    QCoro::Task<void> runMenuAction(MenuEntry entry, data::Track t, QString playlist);

    // ---- Lyrics (lyrics.cpp) ----------------------------------------------
    // The lines of the current item; empty until they are loaded.
    QList<data::LyricLine> lyricLines() const;
    bool hasLyrics() const { return !lyricLines().isEmpty(); }
    // The current item's lyrics are still to come from its source.
    bool lyricsLoading() const;
    // The last line started at the position; 0 before the first one.
    qsizetype lyricIndex() const;
    void seekLyric(qsizetype i);
    // The timed lines that have text; throws on a malformed LRC offset.
    static QList<data::LyricLine> _parseLyrics(const Lyrics& lyrics);
    // Shows the track's lyrics at once when they are cached; true when it did
    // (the caller notifies).
    bool _applyCachedLyrics(const data::Track& t) override;
    // Loads the track's lyrics for the lyric view, unless they are loaded.
    void _loadLyrics(const data::Track& t) override;
    // Fetches the lyrics of a track that plays next into the data cache,
    // unless they are there; a failure is no news.
    void _prefetchLyrics(const Track& t) override;

    // ---- Stations and dislikes: the player's (state/player.h) --------------
    std::optional<QueueStation> station() const { return player_->station(); }
    QCoro::Task<QList<data::Track>> stationBatch(QString sourceId, QString stationId, QString seed = {})
    {
        return player_->stationBatch(std::move(sourceId), std::move(stationId), std::move(seed));
    }
    QCoro::Task<void> playStation(QString sourceId, QString stationId, QString name,
                                  std::optional<QList<data::Track>> first = std::nullopt,
                                  std::optional<QString> seed = std::nullopt)
    {
        return player_->playStation(std::move(sourceId), std::move(stationId), std::move(name), std::move(first),
                                    std::move(seed));
    }
    QCoro::Task<std::optional<SourceError>> startStation(QString sourceId, QString stationId, QString name,
                                                         std::optional<QList<data::Track>> first = std::nullopt,
                                                         std::optional<QString> seed = std::nullopt)
    {
        return player_->startStation(std::move(sourceId), std::move(stationId), std::move(name), std::move(first),
                                     std::move(seed));
    }
    bool canDislike(const data::Track& t) const { return player_->canDislike(t); }
    QCoro::Task<void> dislike(data::Track t) { return player_->dislike(std::move(t)); }
    QCoro::Task<std::optional<SourceError>> dislikeTrack(data::Track t) { return player_->dislikeTrack(std::move(t)); }

    // ---- Likes (likes.cpp) ---------------------------------------------------
    bool isLiked() const { return liked_.contains(track().key()); }
    // Asks the tracks' sources once per track whether the user likes them.
    void checkLiked(const QList<data::Track>& tracks) override;
    // Flips the heart at once; the source's answer keeps or undoes it.
    void toggleLike(std::optional<data::Track> t = std::nullopt);
    // Marks the track key ("<source id>:<track id>") liked or not, for a
    // caller that had the source take the like itself.
    void setLiked(const QString& key, bool on);
    // The library snapshot of the track's source follows an accepted like.
    void _libraryTrack(const std::shared_ptr<Source>& source, const data::Track& t, bool on);

    // ---- Similar tracks (similar.cpp) --------------------------------------
    bool canSimilar() const;
    // The similar tracks of t; null while they load (the load is started).
    SimilarTracks similarTo(const data::Track& t);
    // Plays t followed by its similar tracks.
    QCoro::Task<void> playSimilar(data::Track t);
    // The SourceError's message when it has one, else the fallback.
    static QString _why(const std::exception_ptr& error, const QString& fallback);

    // ---- Library actions (library_actions.cpp, playlists_edit.cpp,
    //      cache_actions.cpp) -------------------------------------------------
    // Plays the artist's tracks shuffled: those of its page when the source
    // has one, else those of the source's library snapshot. Only a
    // SourceError is answered with a toast; other failures reach the caller.
    QCoro::Task<void> playArtistShuffle(QString sourceId, QString artistId, QString name);
    QCoro::Task<void> playPlaylist(QString sourceId, QString playlistId);
    // Plays a stored album at once; a source album without tracks is fetched first.
    QCoro::Task<void> playAlbumById(QString key);
    void playAlbum(const QString& key, std::optional<bool> shuffled = std::nullopt, qint64 start = 0);
    // The source's own playlists that can be changed; asked once per source
    // until one of them changes (a failure is not kept).
    QCoro::Task<QList<Playlist>> editablePlaylists(QString sourceId);
    // The playlist commands answer every failure with a toast.
    QCoro::Task<void> addToPlaylist(data::Track t, Playlist playlist);
    QCoro::Task<void> createPlaylistWith(data::Track t, QString name);
    // True when the track was removed.
    QCoro::Task<bool> removeFromPlaylist(data::Track t, QString playlistId);
    void _playlistChanged(const QString& sourceId, const QString& playlistId);
    // Marks or unmarks the album at once; the source's refusal undoes it.
    QCoro::Task<void> toggleSaveAlbum(data::Album album);
    struct CacheSizes {
        qint64 api = 0;
        qint64 images = 0;
        qint64 audio = 0;
        bool operator==(const CacheSizes&) const = default;
    };
    QCoro::Task<CacheSizes> cacheSizes();
    // Empties the result store and the image and audio caches; library
    // snapshots, stored albums and release dates stay.
    QCoro::Task<void> clearCache();
    // Forgets everything cached for the plug-in (every account). Does not notify.
    void _dropCache(const QString& pluginId);
    // The tracks of the source's library snapshot that name the artist.
    QList<data::Track> _libraryTracksForArtist(const QString& sourceId, const QString& artistId,
                                               const QString& name) const;
    static bool _trackHasArtist(const data::Track& t, const QString& artistId, const QString& lowerName);

    // ---- Accounts and sign-in (accounts.cpp, sign_in.cpp) -------------------
    // Signs in to the source unless a sign-in of it runs. A SourceError is
    // answered with a toast; other failures reach the caller.
    QCoro::Task<void> signIn(std::shared_ptr<Source> source);
    // Cancels the sign-in whose prompt is shown; its late result is ignored.
    void cancelSignIn();
    QCoro::Task<void> signOut(std::shared_ptr<Source> source);
    // Asks the source for its account; any failure forgets it for this run.
    QCoro::Task<void> _refreshAccount(std::shared_ptr<Source> source);
    // Keeps the remembered account id ("accountIds" in prefs.json) in step.
    void _rememberAccount(const QString& sourceId, const std::optional<Account>& account);
    // Serves the asks of plug-in workers ("signInPrompt", "webSignIn").
    // Installed when no handler is, or when the state it served is gone.
    void _installAskHandler();
    QCoro::Task<Json> _askPlugin(std::shared_ptr<Source> source, QString kind, Json payload);
    // Shows the prompt while a sign-in of the source runs; ignored otherwise.
    QCoro::Task<void> _signInPrompted(std::shared_ptr<Source> source, Json payload);

signals:
    // One signal per area (state_area.h), emitted by every operation that
    // changed the area.
    void playbackChanged();
    void queueChanged();
    void navigationChanged();
    void libraryChanged();
    void sourcesChanged();
    void accountsChanged();
    void settingsChanged();
    void dataChanged();
    void searchHistoryChanged();
    void lyricsChanged();
    void likesChanged();
    void mcpChanged();
    // Every notification, with the areas it signalled. Only for listeners
    // that follow the whole program (tests of an operation's notifications):
    // a view names its areas through StateBinding instead.
    void anyAreaChanged(StateAreas areas);

private:
    friend struct AppStateTestAccess;

    // ---- Fields, in declaration order ---------------------------------------
    QTimer _trimTimer;
    QString _lastPage;
    QStringList backStack_;
    qint64 navSerial_ = 0;
    bool wentBack_ = false;
    QStringList _forwardStack;
    IntNotifier searchFocus_;
    bool nowPlayingOpen_ = false;
    NpTab npTab_ = NpTab::lyrics;
    LyricMode lyricMode_ = LyricMode::both;
    Sources sources_;
    std::shared_ptr<LocalSource> localSource_;
    QList<data::Album> localAlbums_;
    QHash<QString, QList<data::Track>> _albumTracks;
    bool scanning_ = false;
    std::optional<QStringList> _musicFolders;  // read at first use
    QList<std::shared_ptr<plugin::PluginSource>> plugins_;
    bool pluginsLoaded_ = false;
    // Page key -> layout, in the order the keys were first saved.
    QList<std::pair<QString, QStringList>> _homeLayouts;
    QMap<QString, QString> pluginErrors_;
    qint64 pluginGeneration_ = 0;
    QMap<QString, QDateTime> pluginRestarts_;
    QMap<QString, plugin::PluginManifest> disabledManifests_;
    QMap<QString, QString> pluginUpdates_;
    bool updatesChecked_ = false;
    QMap<QString, Account> accounts_;
    QSet<QString> signingIn_;
    std::optional<SignInPrompt> signInPrompt_;
    QMap<QString, qint64> signInSerials_;
    QString _sourceId;
    std::unique_ptr<SwrStore> store_;
    std::unique_ptr<AudioDiskCache> audioCache_;
    QMetaObject::Connection _cacheSub;
    // Results of the sources that are not plug-ins, each held as one object
    // until it is dropped or replaced.
    QHash<QString, std::shared_ptr<const std::any>> localData_;
    QHash<QString, std::shared_ptr<cache::SharedResult<std::shared_ptr<const std::any>>>> _inFlight;
    QMap<QString, QString> accountIds_;
    bool _notifyScheduled = false;
    QTimer _refreshTimer;
    QMap<QString, data::Album> _storedAlbums;
    QMap<QString, std::shared_ptr<SourceLibrary>> _libraries;
    // Release texts by view-album key; read from released.json at first use.
    std::shared_ptr<QMap<QString, QString>> _released;
    QStringList searchQueries_;
    QList<SearchHit> searchHits_;
    QSet<QString> liked_;
    QMap<QString, std::shared_ptr<EditablePlaylists>> _editablePlaylists;
    // By feed key, the least recently used first.
    QList<std::pair<QString, std::shared_ptr<CommentFeed>>> _commentFeeds;
    // By track key.
    QHash<QString, SimilarView> similarViews_;
    QSet<QString> similarLoading_;
    QSet<QString> similarFailed_;
    QSet<QString> likeInFlight_;
    QSet<QString> likeChecked_;
    // The turns of the main loop a long list's like marks are spread over.
    async::Delays likeTurns_;
    QList<data::LyricLine> loadedLyrics_;
    std::optional<QString> lyricsKey_;
    // accentIndex, miniLyric, minimizeToTray, focusedAlbum, libraryTab, albumSort.
    SessionFields session_;
    QString lang_;
    QSet<QString> savedAlbumKeys_;
    McpConfig mcpConfig_;
    // Areas a coalesced notification will signal.
    StateAreas pendingAreas_;

    void startTrimTimer(std::chrono::milliseconds delay);
    void trimCaches();
    void removeObsoletePageCache();

    QDateTime now() const { return options_.clock(); }

    AppStateOptions options_;
    std::unique_ptr<McpService> mcp_;
    bool disposed_ = false;
    // Made in the constructor, after the sources and caches it uses; goes first.
    std::unique_ptr<Player> player_;
    // The settings writer, for the player.
    void _saveSettings(const Json& changes) override { _savePrefs(changes); }

    // ---- Lyrics, stations, likes and similar tracks ----
    bool sourceCan(const QString& sourceId, const QString& op) const;
    QCoro::Task<void> loadLyrics(data::Track t);
    QCoro::Task<void> askLiked(QStringList sourceIds, QHash<QString, QMap<QString, QString>> keysById);
    // Marks and asks the tracks not asked yet; the keys of a long list are
    // made on a worker thread.
    QCoro::Task<void> askUnchecked(QList<data::Track> tracks);
    QCoro::Task<void> like(std::shared_ptr<Source> source, data::Track t, bool on);
    QCoro::Task<void> loadSimilar(DataReq<QList<Track>> request, QString key);

    // ---- Library actions and accounts ----
    QCoro::Task<void> fillEditablePlaylists(std::shared_ptr<Source> source, std::shared_ptr<EditablePlaylists> pending);
    // The playlist and save calls: a plug-in's straight to its worker.
    static QCoro::Task<void> changePlaylist(std::shared_ptr<Source> source, QString op, QString playlistId,
                                            QString trackId);
    static QCoro::Task<void> saveAlbumCall(std::shared_ptr<Source> source, QString albumId, bool on);
    void markSaved(const QString& key, bool on);
    void endSignIn(const QString& sourceId);

    // ---- Local library scan ----
    void setMusicFolders(const QStringList& folders);
    async::LoadCoalescer scans_;

    // ---- Navigation and cached data ----
    void _refreshLibraryIfShown();

    // ---- Library snapshots and release dates ----
    QCoro::Task<void> runLibraryRefresh(std::shared_ptr<Source> source, std::shared_ptr<SourceLibrary> library);
    // The cache map itself, which a lookup pass holds on to.
    std::shared_ptr<QMap<QString, QString>> releasedCacheRef();
    std::shared_ptr<Source> _requireSource(const QString& sourceId) const;
    QString _memoryKey(const DataReqBase& req) const { return req.sourceId + u'/' + req.key; }
    SwrStore::Loader _rawLoader(const std::shared_ptr<Source>& source, const DataReqBase& req) const;
    CacheEntryPtr _peekPlugin(const std::shared_ptr<Source>& source, const DataReqBase& req, CacheDecoder decoder);
    std::shared_ptr<const std::any> _peekMemory(const DataReqBase& req) const;
    bool _peekFailedBefore(const DataReqBase& req, const CacheEntryPtr& entry) const;
    void _peekFailed(const DataReqBase& req, const CacheEntryPtr& entry, const std::exception_ptr& error);
    QCoro::Task<CacheEntryPtr> _fetchPlugin(std::shared_ptr<Source> source, DataReqBase req, CacheDecoder decoder);
    using AnyLoad = std::function<QCoro::Task<std::any>()>;
    QCoro::Task<std::any> _loadMemory(QString memoryKey, AnyLoad load);
    QCoro::Task<void> _runMemoryLoad(QString memoryKey,
                                     std::shared_ptr<cache::SharedResult<std::shared_ptr<const std::any>>> pending,
                                     AnyLoad load);

    // Entries whose decoding failed in peekData, by store key: not decoded
    // (and logged) again until the store holds a new entry.
    QHash<QString, std::weak_ptr<const CacheEntry>> peekFailures_;

    // ---- Plug-in loads ----
    QCoro::Task<void> _loadPluginsOnce();
    void installLanguageHook();
    void onPluginLanguage(const QString& tag);
    plugin::PluginLogCallback pluginLog(const QString& folder) const;
    async::LoadCoalescer pluginLoads_;
};

#include "state/data_access.h"

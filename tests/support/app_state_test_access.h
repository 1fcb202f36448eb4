/*
 * Gives tests direct read and write access to the state inside AppState and the Player it holds.
 * The constructor binds one reference per field and copies nothing, so a read shows the current
 * value and a write changes the app at once. Such a write runs none of the app's operations, so no
 * notification, save or adjustment of a related field follows from it. internals() makes the
 * object, which holds no state of its own.
 */
#pragma once

#include "state/app_state.h"

// The tests' one way into AppState's fields (the playback fields are its
// player's): fixtures that set a state up
// directly, and tests that look at the bookkeeping of an operation (timers,
// keys of the track synchronisation, requests in flight). Views and the MCP
// server read the public accessors and change the state through operations.
struct AppStateTestAccess {
    // app.player_ must already be set, as it is dereferenced here, and the app must outlive any
    // use of the references. The playback references are bound to the Player found now; if player_
    // were pointed at another Player, an object made before would still refer to the old one.
    // AppState and Player must both grant this struct access to whichever of these members are
    // private.
    explicit AppStateTestAccess(AppState& app)
        : _trimTimer(app._trimTimer),
          _lastPage(app._lastPage),
          backStack(app.backStack_),
          navSerial(app.navSerial_),
          wentBack(app.wentBack_),
          _forwardStack(app._forwardStack),
          searchFocus(app.searchFocus_),
          nowPlayingOpen(app.nowPlayingOpen_),
          npTab(app.npTab_),
          lyricMode(app.lyricMode_),
          sources(app.sources_),
          localSource(app.localSource_),
          localAlbums(app.localAlbums_),
          _albumTracks(app._albumTracks),
          scanning(app.scanning_),
          _musicFolders(app._musicFolders),
          plugins(app.plugins_),
          pluginsLoaded(app.pluginsLoaded_),
          _homeLayouts(app._homeLayouts),
          pluginErrors(app.pluginErrors_),
          pluginGeneration(app.pluginGeneration_),
          pluginRestarts(app.pluginRestarts_),
          disabledManifests(app.disabledManifests_),
          pluginUpdates(app.pluginUpdates_),
          updatesChecked(app.updatesChecked_),
          accounts(app.accounts_),
          signingIn(app.signingIn_),
          signInPrompt(app.signInPrompt_),
          signInSerials(app.signInSerials_),
          _sourceId(app._sourceId),
          store(app.store_),
          audioCache(app.audioCache_),
          localData(app.localData_),
          _inFlight(app._inFlight),
          accountIds(app.accountIds_),
          _notifyScheduled(app._notifyScheduled),
          _refreshTimer(app._refreshTimer),
          _storedAlbums(app._storedAlbums),
          _libraries(app._libraries),
          _released(app._released),
          searchQueries(app.searchQueries_),
          searchHits(app.searchHits_),
          player(*app.player_),
          queue(app.player_->queue_),
          index(app.player_->index_),
          playing(app.player_->playing_),
          playerSaveTimer(app.player_->playerSaveTimer_),
          lastPlayerJson(app.player_->lastPlayerJson_),
          playerSaving(app.player_->playerSaving_),
          from(app.player_->from_),
          name(app.player_->name_),
          unshuffledOrder(app.player_->unshuffledOrder_),
          positionNotifier(app.player_->positionNotifier_),
          volume(app.player_->volume_),
          muted(app.player_->muted_),
          volumeSaveTimer(app.player_->volumeSaveTimer_),
          shuffle(app.player_->shuffle_),
          repeat(app.player_->repeat_),
          liked(app.liked_),
          engine(app.player_->engine_),
          syncKey(app.player_->syncKey_),
          engineKey(app.player_->engineKey_),
          openingRun(app.player_->openingRun_),
          seekOnLoad(app.player_->seekOnLoad_),
          cachingKey(app.player_->cachingKey_),
          preloadTimer(app.player_->preloadTimer_),
          preloadKey(app.player_->preloadKey_),
          preloadCacheKey(app.player_->preloadCacheKey_),
          preloaded(app.player_->preloaded_),
          scrubbing(app.player_->scrubbing_),
          seeksInFlight(app.player_->seeksInFlight_),
          stationLoading(app.player_->stationLoading_),
          advanceAfterTopUp(app.player_->advanceAfterTopUp_),
          _editablePlaylists(app._editablePlaylists),
          _commentFeeds(app._commentFeeds),
          similarViews(app.similarViews_),
          similarLoading(app.similarLoading_),
          similarFailed(app.similarFailed_),
          likeInFlight(app.likeInFlight_),
          likeChecked(app.likeChecked_),
          loadedLyrics(app.loadedLyrics_),
          lyricsKey(app.lyricsKey_),
          session(app.session_),
          lang(app.lang_),
          savedAlbumKeys(app.savedAlbumKeys_),
          mcpConfig(app.mcpConfig_)
    {}

    // Members are initialised in this declaration order, whatever the constructor's list says, so
    // keep the two in step when adding a field. The types must match the app's fields, because a
    // non-const reference does not bind to a converted value.
    QTimer& _trimTimer;
    QString& _lastPage;
    QStringList& backStack;
    qint64& navSerial;
    bool& wentBack;
    QStringList& _forwardStack;
    IntNotifier& searchFocus;
    bool& nowPlayingOpen;
    NpTab& npTab;
    LyricMode& lyricMode;
    Sources& sources;
    std::shared_ptr<LocalSource>& localSource;
    QList<data::Album>& localAlbums;
    // On this and the other Qt maps here, operator[] inserts a default entry for a missing key and
    // so changes the app's state; value() and contains() look without inserting.
    QHash<QString, QList<data::Track>>& _albumTracks;
    bool& scanning;
    // No value and an empty list are different states. Assigning {} to an optional clears it, so
    // an empty list has to be written as QStringList().
    std::optional<QStringList>& _musicFolders;
    QList<std::shared_ptr<plugin::PluginSource>>& plugins;
    bool& pluginsLoaded;
    QList<std::pair<QString, QStringList>>& _homeLayouts;
    QMap<QString, QString>& pluginErrors;
    qint64& pluginGeneration;
    QMap<QString, QDateTime>& pluginRestarts;
    QMap<QString, plugin::PluginManifest>& disabledManifests;
    QMap<QString, QString>& pluginUpdates;
    bool& updatesChecked;
    QMap<QString, Account>& accounts;
    QSet<QString>& signingIn;
    std::optional<SignInPrompt>& signInPrompt;
    QMap<QString, qint64>& signInSerials;
    QString& _sourceId;
    std::unique_ptr<SwrStore>& store;
    std::unique_ptr<AudioDiskCache>& audioCache;
    // The std::any behind each pointer is const, so a test replaces the entry instead of editing
    // it, and reads it with std::any_cast to the exact stored type.
    QHash<QString, std::shared_ptr<const std::any>>& localData;
    QHash<QString, std::shared_ptr<cache::SharedResult<std::shared_ptr<const std::any>>>>& _inFlight;
    QMap<QString, QString>& accountIds;
    bool& _notifyScheduled;
    QTimer& _refreshTimer;
    QMap<QString, data::Album>& _storedAlbums;
    QMap<QString, std::shared_ptr<SourceLibrary>>& _libraries;
    // Assigning a new pointer leaves other holders of the old map with the old contents; writing
    // through the pointer changes the map for all of them.
    std::shared_ptr<QMap<QString, QString>>& _released;
    QStringList& searchQueries;
    QList<SearchHit>& searchHits;
    // The playback core, for its helpers.
    Player& player;
    QList<data::Track>& queue;
    // Writing queue through this struct does not move this number, nor the reverse, so a fixture
    // that needs the two to agree sets both.
    qint64& index;
    bool& playing;
    QTimer& playerSaveTimer;
    QString& lastPlayerJson;
    bool& playerSaving;
    QString& from;
    QString& name;
    std::optional<QList<data::Track>>& unshuffledOrder;
    DoubleNotifier& positionNotifier;
    double& volume;
    bool& muted;
    QTimer& volumeSaveTimer;
    bool& shuffle;
    bool& repeat;
    QSet<QString>& liked;
    // This is the owning pointer, so resetting or replacing it destroys the engine. If that engine
    // came from EngineSlot::factory(), the slot's raw pointer then dangles until the factory makes
    // another.
    std::unique_ptr<AudioBackend>& engine;
    std::optional<QString>& syncKey;
    std::optional<QString>& engineKey;
    std::optional<quint64>& openingRun;
    std::optional<AudioBackend::Duration>& seekOnLoad;
    std::optional<QString>& cachingKey;
    QTimer& preloadTimer;
    std::optional<QString>& preloadKey;
    std::optional<QString>& preloadCacheKey;
    std::optional<PreloadedStream>& preloaded;
    bool& scrubbing;
    qint64& seeksInFlight;
    bool& stationLoading;
    bool& advanceAfterTopUp;
    QMap<QString, std::shared_ptr<EditablePlaylists>>& _editablePlaylists;
    QList<std::pair<QString, std::shared_ptr<CommentFeed>>>& _commentFeeds;
    QHash<QString, SimilarView>& similarViews;
    QSet<QString>& similarLoading;
    QSet<QString>& similarFailed;
    QSet<QString>& likeInFlight;
    QSet<QString>& likeChecked;
    QList<data::LyricLine>& loadedLyrics;
    std::optional<QString>& lyricsKey;
    // accentIndex, miniLyric, minimizeToTray, focusedAlbum, libraryTab.
    SessionFields& session;
    QString& lang;
    QSet<QString>& savedAlbumKeys;
    McpConfig& mcpConfig;
};

// The references name the app's fields, not parts of the returned object, so they stay usable
// after the temporary is gone: auto& q = internals(app).queue keeps following the app, while auto
// q takes a copy.
inline AppStateTestAccess internals(AppState& app) { return AppStateTestAccess(app); }

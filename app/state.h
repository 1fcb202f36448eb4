#pragma once

// The one central store of the program and its command surface. Every
// operation that changes something ends in notifyListeners(); views, the root
// view and the MCP server listen to changed(). Implementation files are split
// by concern: state.cpp (construction, settings, shut-down), and one
// state_<concern>.cpp per area of operations.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <any>
#include <optional>

#include "cache/audio_cache.h"
#include "cache/swr.h"
#include "data.h"
#include "json.h"
#include "mcp/config.h"
#include "music/models.h"
#include "music/source.h"
#include "search_hit.h"
#include "sign_in_prompt.h"
#include "value_notifier.h"

class AudioBackend;
class CommentFeed;
class LocalSource;
class McpServer;
class PluginManifest;
class PluginSource;
class SourceLibrary;
struct EditablePlaylists;

// The stream of the next track, fetched ahead of time.
struct PreloadedStream {
    QDateTime obtained;
    QString trackKey;
    QString sourceId;
    AudioStream stream;
};

// Panels of the now-playing view.
enum class NpTab { lyrics, queue, similar, comments };
QString npTabName(NpTab tab);

// How the lyric view shows translations.
enum class LyricMode { both, trans };

// Delays and limits the tests shorten; the defaults are the program's own.
struct AppStateOptions {
    static constexpr std::chrono::milliseconds kTrimDelay = std::chrono::seconds(20);
    std::chrono::milliseconds trimDelay = kTrimDelay;
    SwrLimits storeLimits;
    AudioCacheLimits audioCacheLimits;
};

class AppState : public QObject {
    Q_OBJECT

public:
    static constexpr double kDefaultVolume = 0.72;
    static constexpr std::chrono::milliseconds kVolumeSaveDelay{500};
    static constexpr std::chrono::milliseconds kPlayerSaveDelay{2000};

    explicit AppState(AppStateOptions options = {}, QObject* parent = nullptr);
    ~AppState() override;

    // Shut-down in a fixed order; runs once.
    void dispose();
    bool disposed() const { return disposed_; }

    // Notifies every listener, then arms the player-file save and the page
    // analytics. Handed as a callback to code that must notify.
    void notifyListeners();

    // ---- Settings -----------------------------------------------------------
    // <support>: where every settings, state, cache and log file lives.
    static QString supportDir();
    static QString _prefsPath();
    // The current content of prefs.json; read fresh at every call.
    static Json _prefs();
    // Merges the given keys into prefs.json.
    static void _savePrefs(const Json& changes);

    // ---- Fields, in declaration order ---------------------------------------
    QTimer _trimTimer;
    QString _lastPage;
    QStringList backStack;
    qint64 navSerial = 0;
    bool wentBack = false;
    QStringList _forwardStack;
    IntNotifier searchFocus;
    bool nowPlayingOpen = false;
    NpTab npTab = NpTab::lyrics;
    LyricMode lyricMode = LyricMode::both;
    Sources sources;
    std::shared_ptr<LocalSource> localSource;
    QList<data::Album> localAlbums;
    QHash<QString, QList<data::Track>> _albumTracks;
    bool scanning = false;
    std::optional<QStringList> _musicFolders;  // read at first use
    QList<std::shared_ptr<PluginSource>> plugins;
    bool pluginsLoaded = false;
    QMap<QString, QStringList> _homeLayouts;
    QMap<QString, QString> pluginErrors;
    qint64 pluginGeneration = 0;
    QMap<QString, QDateTime> pluginRestarts;
    QMap<QString, std::shared_ptr<const PluginManifest>> disabledManifests;
    QMap<QString, QString> pluginUpdates;
    bool updatesChecked = false;
    QMap<QString, Account> accounts;
    QSet<QString> signingIn;
    std::optional<SignInPrompt> signInPrompt;
    QMap<QString, qint64> signInSerials;
    QString _sourceId;
    std::unique_ptr<SwrStore> store;
    std::unique_ptr<AudioDiskCache> audioCache;
    QMetaObject::Connection _cacheSub;
    QHash<QString, std::any> localData;
    QHash<QString, std::shared_ptr<cache::SharedResult<std::any>>> _inFlight;
    QMap<QString, QString> accountIds;
    bool _notifyScheduled = false;
    QTimer _refreshTimer;
    QMap<QString, data::Album> _storedAlbums;
    QMap<QString, std::shared_ptr<SourceLibrary>> _libraries;
    std::optional<Json> _released;
    QStringList searchQueries;
    QList<SearchHit> searchHits;
    QList<data::Track> queue;
    qint64 index = 0;
    bool playing = false;
    QTimer playerSaveTimer;
    QString lastPlayerJson;
    QString from;
    QString name;
    std::optional<QList<data::Track>> unshuffledOrder;
    DoubleNotifier positionNotifier;
    double volume = kDefaultVolume;
    bool muted = false;
    QTimer volumeSaveTimer;
    bool shuffle = false;
    bool repeat = true;
    QSet<QString> liked;
    std::unique_ptr<AudioBackend> engine;
    std::optional<QString> syncKey;
    std::optional<QString> engineKey;
    std::optional<QString> cachingKey;
    QTimer preloadTimer;
    std::optional<QString> preloadKey;
    std::optional<QString> preloadCacheKey;
    std::optional<PreloadedStream> preloaded;
    bool scrubbing = false;
    qint64 seeksInFlight = 0;
    bool stationLoading = false;
    bool advanceAfterTopUp = false;
    QMap<QString, std::shared_ptr<EditablePlaylists>> _editablePlaylists;
    QMap<QString, std::shared_ptr<CommentFeed>> _commentFeeds;
    QSet<QString> similarLoading;
    QSet<QString> similarFailed;
    QSet<QString> likeInFlight;
    QSet<QString> likeChecked;
    QList<data::LyricLine> loadedLyrics;
    std::optional<QString> lyricsKey;
    int accentIndex = 0;
    QString lang;
    bool miniLyric = true;
    bool minimizeToTray = false;
    QString focusedAlbum;
    int libraryTab = 1;
    QSet<QString> savedAlbumKeys;
    McpConfig mcpConfig;

    // The MCP server, created at first use.
    McpServer& mcp();
    bool hasMcp() const { return mcp_ != nullptr; }

    // The current route: the last entry of the back stack.
    QString path() const { return backStack.last(); }

    // ---- Hooks of later areas, called from construction and notification ---
    void _restorePlayer();
    void _loadSearchHistory();
    void _savePlayerSoon();
    void _savePlayer();
    void _trackPage();
    // Writes "volume" and "muted" at once.
    void _writeVolume();

signals:
    // Every change of the store ends here.
    void changed();

private:
    void startTrimTimer(std::chrono::milliseconds delay);
    void trimCaches();
    void removeObsoletePageCache();

    AppStateOptions options_;
    std::unique_ptr<McpServer> mcp_;
    bool disposed_ = false;
};

#pragma once

// The playback core of the state: the play queue and the transport, the
// position, volume and mute, the one audio engine and the synchronisation
// that brings it to the current item, the preload of the next track, the
// player file and station queues. AppState owns one and forwards the
// operations views and the MCP server call; what the player changes it
// reports through changed().
//
// What the engine does lives here alone and is set in the same turn as the
// engine's own reports: which run's open it is working on, which track it
// holds, and the seek asked while it opens. A waiting synchronisation that
// resumes later only checks whether it still counts.
//
// Implementation files: player.cpp (construction, disposal), queue.cpp
// (queue, transport, position), volume.cpp, player_file.cpp, sync.cpp,
// engine.cpp, preload.cpp, station.cpp.

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "core/delays.h"
#include "core/json.h"
#include "core/shared_result.h"
#include "core/value_notifier.h"
#include "music/audio_backend.h"
#include "music/models.h"
#include "music/source.h"
#include "state/app_state_options.h"
#include "state/data.h"
#include "state/player_file_writes.h"
#include "state/state_area.h"

class AudioDiskCache;
struct AppStateTestAccess;

// The stream of the next track, fetched ahead of time.
struct PreloadedStream {
    QDateTime obtained;
    QString trackKey;
    QString sourceId;
    AudioStream stream;
};

// A station queue's origin: the source and the station within it.
struct QueueStation {
    QString sourceId;
    QString stationId;
    bool operator==(const QueueStation&) const = default;
};

// What the player asks of the rest of the state.
class PlayerHost {
public:
    virtual ~PlayerHost() = default;
    // "<source id>@<account id or guest>".
    virtual QString cacheSpace(const QString& sourceId) const = 0;
    // Asks the tracks' sources once per track whether the user likes them.
    virtual void checkLiked(const QList<data::Track>& tracks) = 0;
    // Shows the track's lyrics at once when they are cached; true when it
    // did (the player then signals the lyrics area).
    virtual bool _applyCachedLyrics(const data::Track& t) = 0;
    // Loads the track's lyrics for the lyric view.
    virtual void _loadLyrics(const data::Track& t) = 0;
    // Fetches the track's lyrics into the data cache, for a track that plays next.
    virtual void _prefetchLyrics(const Track& t) = 0;
    // Merges the keys into the settings file.
    virtual void _saveSettings(const Json& changes) = 0;
};

class Player : public QObject {
    Q_OBJECT

public:
    static constexpr double kDefaultVolume = 0.72;

    // The sources, the audio cache and the host outlive the player.
    Player(const AppStateOptions& options, const Sources& sources, AudioDiskCache& audioCache, PlayerHost& host,
           QObject* parent = nullptr);
    ~Player() override;

    // Shut-down in a fixed order: timers, a pending volume save and the
    // player file written at once, the engine disposed, the position's
    // listeners let go. Runs once.
    void dispose();
    bool disposed() const { return disposed_; }

    // ---- Reading ------------------------------------------------------------
    const QList<data::Track>& queue() const { return queue_; }
    qint64 index() const { return index_; }
    bool playing() const { return playing_; }
    const QString& from() const { return from_; }
    const QString& name() const { return name_; }
    const std::optional<QList<data::Track>>& unshuffledOrder() const { return unshuffledOrder_; }
    const DoubleNotifier& positionNotifier() const { return positionNotifier_; }
    double volume() const { return volume_; }
    bool muted() const { return muted_; }
    bool shuffle() const { return shuffle_; }
    bool repeat() const { return repeat_; }
    bool scrubbing() const { return scrubbing_; }
    bool stationLoading() const { return stationLoading_; }

    // ---- Queue and playback control (queue.cpp, volume.cpp) ----------------
    // The current item, or an empty entry when the queue is empty.
    data::Track track() const;
    // Some queue item can be played (has a model track).
    bool hasQueue() const;
    // The items after the current one.
    QList<data::Track> upNext() const;
    // The position as a share of the current item's duration, 0..1.
    double progress() const;
    // Seconds into the current item.
    double position() const { return positionNotifier_.value(); }
    void setPosition(double seconds) { positionNotifier_.setValue(seconds); }

    void playTrack(const data::Track& t);
    void playList(QList<data::Track> tracks, const QString& origin = {}, const QString& title = {},
                  std::optional<bool> shuffled = std::nullopt, qint64 start = 0);
    void playQueueAt(qint64 i);
    void addToQueue(const data::Track& t);
    void addNext(const data::Track& t);
    void removeQueueAt(qint64 i);
    void clearQueue();
    void togglePlay();
    void play();
    void pause();
    void next();
    void prev();
    void toggleRepeat();
    void toggleShuffle();
    // f: share of the duration, 0..1. Asked while the engine opens the
    // current item, it is applied once the item has opened (the last one
    // asked wins).
    void seek(double f);
    void seekBy(double seconds);
    void scrub(double f);
    // The saved level and mute, taken at start.
    void restoreVolume(double level, bool muted);
    void setVolume(double v);
    void volumeBy(double delta);
    void toggleMute();
    // Shuffles the items after the current one.
    void _shuffleRest();
    void _saveVolumeSoon();
    // Writes "volume" and "muted" at once.
    void _writeVolume();

    // ---- Player file (player_file.cpp) --------------------------------------
    static QString playerPath();
    void _restorePlayer();
    void _savePlayerSoon();
    // Writes the file now; the timer's saves make its text on a worker thread.
    void _savePlayer();
    void _savePlayerAside();

    // ---- Track synchronisation and preload (sync.cpp, engine.cpp,
    //      preload.cpp) -------------------------------------------------------
    // Brings the engine to the current item in the wanted play state.
    QCoro::Task<void> _sync();
    // The engine, made here and now when there is none yet.
    AudioBackend& _eng();
    // The engine once it has started: libmpv starts on a thread of its own,
    // since that takes long enough to hold the window; an engine of the
    // options starts at once. Throws PlayerError when it cannot start.
    QCoro::Task<AudioBackend*> _startedEngine();
    void _stopEngine();
    bool _real() const;
    // The current item has a model track and the engine has it open.
    bool _engineOnTrack() const;
    std::optional<data::Track> _nextTrack() const;
    void _schedulePreloadNext();
    std::optional<AudioStream> _takePreloadedStream(const QString& trackKey);
    void _cancelPreload(const std::optional<QString>& keepAudioKey = std::nullopt);
    // Cache maintenance: forgets the preloaded stream (of the source, when
    // one is given) and stops the preload download of its accounts.
    void dropPreloads(const std::optional<QString>& sourceId = std::nullopt);

    // ---- Stations and dislikes (station.cpp) --------------------------------
    // The station a queue of the origin "station:<source>/<station>" plays.
    std::optional<QueueStation> station() const;
    // One batch of a station's tracks; empty when the source has no stations.
    QCoro::Task<QList<data::Track>> stationBatch(QString sourceId, QString stationId, QString seed = {});
    // Plays `first`, else a first batch seeded by `seed` or the current track.
    QCoro::Task<void> playStation(QString sourceId, QString stationId, QString name,
                                  std::optional<QList<data::Track>> first = std::nullopt,
                                  std::optional<QString> seed = std::nullopt);
    // playStation, telling how it ended: none when the station plays, else
    // the failure its toast reported (a batch without playable tracks is
    // unavailable, without a message).
    QCoro::Task<std::optional<SourceError>> startStation(QString sourceId, QString stationId, QString name,
                                                         std::optional<QList<data::Track>> first = std::nullopt,
                                                         std::optional<QString> seed = std::nullopt);
    // Fetches the next batch of a station queue before it runs out.
    void _topUpStation();
    bool canDislike(const data::Track& t) const;
    // Takes the track out of the queue and tells its source.
    QCoro::Task<void> dislike(data::Track t);
    // dislike, telling how it ended: none when the source took the dislike,
    // else the failure its toast reported (unsupported for a track that
    // cannot be disliked).
    QCoro::Task<std::optional<SourceError>> dislikeTrack(data::Track t);

    // ---- Who sees the position (engine.cpp) ---------------------------------
    // A view that shows the position is seen, or not (hidden, its window
    // minimised). While such views exist and none is seen, the engine reads
    // the position only now and then; with none at all (no window) it
    // follows every change.
    void setPositionShown(const QObject* view, bool shown);
    void forgetPositionView(const QObject* view);
    // The engine follows every change of the position.
    bool positionFollowed() const;

signals:
    // The areas of the state a change of the player touched.
    void changed(StateAreas areas);

private:
    friend struct AppStateTestAccess;

    // ---- Queue ----
    void notify(StateAreas areas) { emit changed(areas); }
    void startSync();
    // The engine holds the current item, or is bringing it: it is opened
    // again from its start (after the last sound of the round before, when
    // that has played to its end).
    void reopenCurrent();
    // Queue entries are told apart by identity, not by value.
    data::Track newQueueEntry(data::Track t);
    // Gives an identity to every queue item that has none yet (items put
    // into the queue directly).
    void identifyQueueEntries();
    qsizetype indexOfEntry(const QList<data::Track>& list, quint64 entry) const;

    // ---- Engine ----
    QCoro::Task<void> _startSystemEngine(std::shared_ptr<cache::SharedDone> done);
    void adoptEngine(std::unique_ptr<AudioBackend> made);
    // Silent while muted.
    double engineVolume() const { return muted_ ? 0.0 : volume_; }
    void applyEngineVolume();
    // Seconds of the position as the engine counts time.
    static AudioBackend::Duration engineTime(double seconds);
    // The engine's reports.
    void handleEngineLoaded();
    void handleEnginePosition(AudioBackend::Duration position);
    void handleEngineEnd();
    void seekEngineTo(AudioBackend::Duration position);
    QCoro::Task<void> seekEngine(AudioBackend::Duration position);
    void failSync(const data::Track& t, const QString& message);
    std::optional<QString> audioCacheKey(const Track& t) const;

    // ---- Preload and player file ----
    QCoro::Task<void> _preloadNext(data::Track n);
    // Stream addresses expire: an old preloaded stream is not used.
    bool isFresh(const PreloadedStream& stream) const;
    QDateTime now() const { return options_.clock(); }
    QCoro::Task<void> _savePlayerOffLoop();
    // Whether `text` differs from what the player file was last given; it is
    // then what the file is given.
    bool takeNewPlayerText(const QString& text);

    // ---- Stations ----
    bool sourceCan(const QString& sourceId, const QString& op) const;
    QCoro::Task<void> topUpStation(QString origin, QueueStation station, QString seed);

    const AppStateOptions& options_;
    const Sources& sources_;
    AudioDiskCache& audioCache_;
    PlayerHost& host_;
    bool disposed_ = false;

    // ---- Fields, in declaration order ---------------------------------------
    QList<data::Track> queue_;
    qint64 index_ = 0;
    bool playing_ = false;
    QTimer playerSaveTimer_;
    QString lastPlayerJson_;
    // Counts saves and clears of the player file: a save made aside writes
    // only when none came in between.
    quint64 playerSaveSerial_ = 0;
    bool playerSaving_ = false;
    bool playerSaveAgain_ = false;
    std::shared_ptr<PlayerFileWrites> playerWrites_ = std::make_shared<PlayerFileWrites>();
    QString from_;
    QString name_;
    std::optional<QList<data::Track>> unshuffledOrder_;
    DoubleNotifier positionNotifier_;
    double volume_ = kDefaultVolume;
    bool muted_ = false;
    QTimer volumeSaveTimer_;
    bool shuffle_ = false;
    bool repeat_ = true;
    std::unique_ptr<AudioBackend> engine_;
    // The start of libmpv under way, which every run that needs the engine awaits.
    std::shared_ptr<cache::SharedDone> engineStart_;
    QHash<const QObject*, bool> positionViews_;
    // The track the latest synchronisation took up, and that run's number:
    // a run whose number is no longer the latest has been overtaken.
    std::optional<QString> syncKey_;
    quint64 syncRun_ = 0;
    // The run whose open the engine is working on, until the engine reports
    // it loaded (or the open fails).
    std::optional<quint64> openingRun_;
    // The track the engine holds, set as the engine reports it loaded.
    std::optional<QString> engineKey_;
    // The last seek asked while the engine opens the current item.
    std::optional<AudioBackend::Duration> seekOnLoad_;
    // The queue entry a seek was asked on before the engine opened it: its
    // open starts at the place asked, however near the beginning.
    std::optional<quint64> startAskedOn_;
    // The stream the engine was last given, for opening its track again.
    std::optional<PreloadedStream> heldStream_;
    std::optional<QString> cachingKey_;
    QTimer preloadTimer_;
    // The stream delay: its waits end when the player is disposed.
    async::Delays syncDelays_;
    std::optional<QString> preloadKey_;
    std::optional<QString> preloadCacheKey_;
    std::optional<PreloadedStream> preloaded_;
    bool scrubbing_ = false;
    qint64 seeksInFlight_ = 0;
    bool stationLoading_ = false;
    bool advanceAfterTopUp_ = false;
    std::optional<data::Track> preloadTarget_;
    quint64 lastQueueEntry_ = 0;
};

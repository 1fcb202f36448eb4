#pragma once

#include <QBasicTimer>
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/shared_result.h"
#include "music/raw_call_source.h"
#include "music/source.h"
#include "plugin/network_permission.h"
#include "plugin/off_loop.h"
#include "plugin/plugin_manifest.h"
#include "plugin/worker_protocol.h"

namespace plugin {

class PluginWorker;
class PluginSource;

using PluginLogCallback = std::function<void(const QString& level, const QString& message)>;
// The one handler for asks of any worker: (source, kind, payload) -> value.
using PluginAskHandler = std::function<QCoro::Task<Json>(PluginSource* source, QString kind, Json payload)>;

// The handler the app state installs; none until then. Main thread only.
std::optional<PluginAskHandler>& pluginAskHandler();
// The limits new workers start with; tests shorten them. Main thread only.
WorkerLimits& workerLimits();

// The program's side of one plug-in's worker process: a Source whose every
// operation is a call into the plug-in's script. Main loop only.
class PluginSource : public QObject,
                     public Source,
                     public RawCallSource,
                     public std::enable_shared_from_this<PluginSource> {
    Q_OBJECT

public:
    ~PluginSource() override;

    // Reads and checks <folder>/plugin.json and starts the worker; completes
    // once the plug-in has loaded. Failures are SourceErrors of kind setup.
    static QCoro::Task<std::shared_ptr<PluginSource>> start(QString folder, bool allowPrograms, QString dataRoot,
                                                            PluginLogCallback log = {});

    // The raw call: the result with every map in a "tracks" list tagged with
    // this source's id.
    QCoro::Task<Json> invoke(QString op, Json params);
    QCoro::Task<Json> raw(QString op, Json params, bool tag = false) override;

    void setLanguage(const QString& tag);
    // Takes effect in the worker at once; settings.json is written whole
    // (defaults included, owner-only, as it may hold passwords).
    void setSetting(const QString& key, const QString& value);
    QString setting(const QString& key) const { return settings_.value(key); }
    // The plug-in's own translation of one of its texts.
    QString tr(const QString& text) const;

    const PluginManifest& manifest() const { return manifest_; }
    const QString& dir() const { return dir_; }
    const QString& dataDir() const { return dataDir_; }
    bool allowPrograms() const { return allowPrograms_; }
    const std::optional<QString>& stopReason() const { return stopReason_; }
    bool exited() const { return exited_; }

    // Told once when the worker stops on its own (not when closed).
    std::function<void(PluginSource*)> onStop;
    PluginLogCallback onLog;

    // Source.
    SourceInfo info() const override { return manifest_.info; }
    QSet<QString> ops() const override { return ops_; }
    bool can(const QString& op) const override;

    QCoro::Task<std::optional<Account>> signIn() override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<std::optional<Account>> account() override;
    QCoro::Task<Profile> profile() override;
    QCoro::Task<Browse> home() override;
    QCoro::Task<Browse> browse(QString page) override;
    QCoro::Task<SearchResult> search(QString query, SearchKind kind, qint64 offset = 0) override;
    QCoro::Task<QList<HotSearch>> hotSearches() override;
    QCoro::Task<SearchResult> library(SearchKind kind, qint64 offset) override;
    QCoro::Task<QList<Track>> recent() override;
    QCoro::Task<TrackPage> liked(qint64 offset) override;
    QCoro::Task<QMap<QString, bool>> isLiked(QStringList ids) override;
    QCoro::Task<void> like(QString id, bool on) override;
    QCoro::Task<AlbumPage> album(QString id) override;
    QCoro::Task<ArtistPage> artist(QString id) override;
    QCoro::Task<void> saveAlbum(QString id, bool on) override;
    QCoro::Task<void> followArtist(QString id, bool on) override;
    QCoro::Task<QList<Album>> savedAlbums(qint64 offset) override;
    QCoro::Task<QList<Playlist>> playlists() override;
    QCoro::Task<Playlist> playlist(QString id) override;
    QCoro::Task<Playlist> createPlaylist(QString name) override;
    QCoro::Task<void> deletePlaylist(QString id) override;
    QCoro::Task<void> addToPlaylist(QString id, QStringList trackIds) override;
    QCoro::Task<void> removeFromPlaylist(QString id, QStringList trackIds) override;
    QCoro::Task<Lyrics> lyrics(QString id) override;
    QCoro::Task<AudioStream> stream(QString id) override;
    QCoro::Task<QList<Track>> similar(QString id) override;
    QCoro::Task<TrackPage> station(QString id, QString seed) override;
    QCoro::Task<void> dislike(QString id, QString station) override;
    QCoro::Task<TrackMenu> trackMenu(Track track, QString playlist) override;
    QCoro::Task<MenuResult> menuAction(QString id, Track track, QString playlist) override;
    QCoro::Task<CommentPage> comments(QString id, qint64 offset, QString sort) override;
    QCoro::Task<std::optional<Comment>> postComment(QString id, QString text, QString replyTo) override;
    QCoro::Task<void> likeComment(QString id, QString commentId, bool on) override;
    // Asks the worker to close, waits for it at most closeBound, then ends it.
    QCoro::Task<void> close() override;

    static constexpr std::chrono::milliseconds closeBound{2000};
    // How long a start waits for the worker's "ready" or "failed": its load
    // limit, an entry's budget and the watchdog's grace, and time for the
    // process to start on a busy machine.
    static std::chrono::milliseconds startBound(const WorkerLimits& limits)
    {
        return limits.load + limits.entry + limits.grace + std::chrono::milliseconds(10000);
    }
    // Pages a plug-in may open within the window; more are not opened.
    static constexpr size_t maxOpenedPages = 3;
    static constexpr std::chrono::milliseconds openWindow{10000};

private:
    PluginSource(PluginManifest manifest, QString dir, QString dataDir, QMap<QString, QString> settings,
                 bool allowPrograms);

    QCoro::Task<void> _spawn(QByteArray manifestText);
    void _onMessage(Json& message);
    // A message of the worker that cannot be read: the call it answers, when
    // it tells which, fails with an error in place of its answer.
    void _onUnreadable(const QByteArray& head);
    // Calls past their time-out fail here, whatever the worker does.
    void timerEvent(QTimerEvent* event) override;
    void _armDeadline();
    void _onEnded();
    void _failPending();
    void _stop(const QString& message);
    QCoro::Task<void> _answer(qint64 id, QString kind, Json payload);
    void _openPage(const QString& url);
    // An answer as the program takes it, and the hosts of the covers it
    // dropped (a few of them, for the log).
    struct Screened {
        Json value;
        QStringList refusedHosts;
        QStringList coverAddresses;  // the web addresses kept
    };
    static constexpr qsizetype maxLoggedHosts = 5;
    // Sets "source" on every map of a list under a "tracks" key, at any
    // depth, and empties every cover address ("imageUrl") that the plug-in's
    // network permission does not allow: the program fetches covers on the
    // plug-in's behalf, so they reach no host its own requests could not.
    static Screened _screen(Json value, const std::string& sourceId, const NetworkPermission& permission);
    QFuture<WorkOutcome<Screened>> _screenAside(Json value) const;
    // "source" on every map element of a list, off the main loop.
    QFuture<WorkOutcome<Json>> _tagAside(Json value) const;
    QCoro::Task<Json> _obj(QString op, Json params);
    // _obj, then read into a record off the main loop.
    template <typename T>
    QCoro::Task<T> _objAs(QString op, Json params, T (*read)(const Json&));
    // The raw value read into a record off the main loop.
    template <typename T>
    QCoro::Task<T> _rawAs(QString op, Json params, T (*read)(const Json&));
    // A list result (null counts as an empty one).
    QCoro::Task<Json> _list(QString op, Json params);
    QCoro::Task<QList<Track>> _tracks(QString op, Json params);
    QCoro::Task<std::optional<Account>> _account(QString op);
    bool _ownsFile(const QString& path) const;
    // Makes the current network permission the one that holds for the
    // addresses this plug-in names, at every hop the program fetches them.
    void _publishReach();
    QString name() const { return manifest_.info.name; }

    bool allowPrograms_;
    PluginManifest manifest_;
    QString dir_;
    QString dataDir_;
    QMap<QString, QString> settings_;
    net::ReachPtr reach_;  // as published
    std::optional<QString> stopReason_;
    std::unique_ptr<PluginWorker> worker_;
    // A call waiting for its answer. Its value is held by pointer: it may be
    // large, and is moved to the one coroutine that waits for it, never copied.
    struct PendingCall {
        std::shared_ptr<cache::SharedResult<std::shared_ptr<Json>>> result;
        QString op;
        std::chrono::steady_clock::time_point deadline;
    };
    std::map<qint64, PendingCall> pending_;
    WorkerLimits limits_;
    // Set for the earliest deadline of the calls waiting.
    QBasicTimer deadlineTimer_;
    std::chrono::steady_clock::time_point deadlineTimerFor_;
    qint64 seq_ = 0;
    QSet<QString> ops_;
    std::shared_ptr<cache::SharedResult<QStringList>> started_;
    std::shared_ptr<cache::SharedDone> closing_;
    bool exited_ = false;
    std::deque<qint64> openedAt_;  // steady-clock ms of the pages opened lately
};

// Starts every plug-in folder below `folder` (hidden ones skipped, in path
// order). Failures land in `errors` under the folder; disabled plug-ins only
// in `disabledManifests`.
QCoro::Task<QList<std::shared_ptr<PluginSource>>> startPlugins(
    QString folder, QSet<QString> allowPrograms, QString dataRoot, QSet<QString> disabled,
    QMap<QString, QString>* errors, std::function<void(QString folderName, QString level, QString message)> log,
    QMap<QString, PluginManifest>* disabledManifests);

}  // namespace plugin

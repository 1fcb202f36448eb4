#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

struct mpv_handle;
struct mpv_event;
struct MpvClientApi;

// One libmpv player handle driven from the main thread.
//
// libmpv's wakeup callback only queues a call to drainEvents(); all events,
// command replies and hooks are handled on the thread that owns this object.
// Commands and property changes are sent asynchronously and their tasks
// complete when libmpv has answered.
//
// A file is loaded with per-file settings (request headers, start offset)
// that are applied from the "on_load" hook and cleared again from
// "on_unload", so they never carry over to the next file. Position and
// end-of-file changes are reported only for the file of the latest load()
// once it has loaded, never for a file that is being replaced, and never
// while a seek is on its way: until libmpv says playback restarted after
// it, the position it tells may have been measured before the seek.
class MpvPlayer : public QObject {
    Q_OBJECT

public:
    using Option = std::pair<QByteArray, QByteArray>;

    struct Setup {
        QList<Option> creationOptions;  // set before the handle is initialised
        QList<Option> options;          // set as strings once it is
        QByteArray logLevel;            // log messages requested, e.g. "error"
    };

    struct FileSettings {
        QStringList headerFields;  // "Name: value" lines sent with every request for the file
        std::optional<double> startSeconds;
        // The entries the file expands into (a playlist's) open only when
        // they are http or https addresses; any other fails, told as an
        // error. Holds until the next load.
        bool webEntriesOnly = false;
    };

    // A libmpv handle created and initialised with a setup, which no player
    // drives yet; it is closed unless a player takes it.
    class Handle {
    public:
        Handle() = default;
        Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
        Handle& operator=(Handle&& other) noexcept;
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        ~Handle();

    private:
        friend class MpvPlayer;
        explicit Handle(mpv_handle* handle) : handle_(handle) {}
        mpv_handle* handle_ = nullptr;
    };

    // libmpv refuses to create a handle unless numbers are formatted the C
    // way; call this once the QApplication exists (it sets LC_NUMERIC).
    static void prepareProcess();

    // Loads libmpv (the first time), creates and initialises a handle: a
    // tenth of a second or more, so it may run on any thread. Throws
    // PlayerError when libmpv cannot be loaded or cannot create or
    // initialise a handle.
    static Handle start(const Setup& setup);

    // Drives `handle` from the thread this is made on.
    explicit MpvPlayer(Handle handle, QObject* parent = nullptr);
    // Drives `handle` through `api`, which must outlive the player: the
    // table libmpv gives, or one that changes how its events arrive.
    MpvPlayer(Handle handle, const MpvClientApi& api, QObject* parent = nullptr);
    // Starts a handle here and now (see start()).
    explicit MpvPlayer(const Setup& setup, QObject* parent = nullptr);
    ~MpvPlayer() override;

    // Replaces whatever is open by `target` (a path or URL). Completes when the
    // file has loaded; throws when it fails to load or is stopped or replaced
    // before that. A released file is not replaced: a playing load follows
    // it once it has sounded out, without a gap.
    QCoro::Task<void> load(QString target, FileSettings settings, bool paused);
    // Stops playback and unloads the file.
    QCoro::Task<void> stop();
    // Lets go of a file that has reached its end while playing: nothing more
    // is reported of it, and the audio output plays out what it still holds
    // instead of dropping it. The next playing load() follows it; without
    // one, the file is stopped once it has had the time to sound out.
    void release();
    QCoro::Task<void> command(QStringList arguments);
    // Moves the loaded file to `seconds` from its start; `exact` lands there
    // rather than on the frame or packet before it.
    QCoro::Task<void> seek(double seconds, bool exact);
    QCoro::Task<void> setProperty(QByteArray name, double value);
    QCoro::Task<void> setFlag(QByteArray name, bool value);

    // Sets a property at once (for settings made right after creation);
    // false when libmpv refuses it.
    bool setPropertyNow(const char* name, const QString& value);
    // A property read synchronously as text; "" when unavailable.
    QString propertyString(const char* name) const;
    // The loaded file has reached its end (libmpv keeps it open there).
    bool eofReached() const { return eofReached_; }

    // How the position is followed: every change libmpv tells (zero, the
    // default; some fifteen a second while a file plays), or read once per
    // `interval`, which spares libmpv and this thread a wake-up at every
    // change while nothing shows the position.
    void setPositionReadEvery(std::chrono::milliseconds interval);
    std::chrono::milliseconds positionReadEvery() const { return positionEvery_; }

    // Closes the handle. Pending loads and calls fail; no signal follows.
    void dispose();

signals:
    // The file of the latest load() has loaded; emitted before that load's
    // task completes for its waiter.
    void loaded();
    void positionChanged(double seconds);
    void eofReachedChanged(bool reached);
    // libmpv refused a seek: the file stays where it was.
    void seekRefused();
    void logMessage(const QByteArray& prefix, const QByteArray& level, const QString& text);

private:
    struct Load {
        quint64 replyId = 0;
        qint64 entryId = -1;  // playlist entry, known once libmpv has answered
        FileSettings settings;
        bool follows = false;    // appended after a released file
        QPromise<QString> done;  // "" on success, else the failure
    };
    struct Reply {
        quint64 replyId = 0;
        QPromise<QString> done;
        bool seek = false;
        bool resumes = false;  // lifts the pause
    };

    static void wakeUp(void* context);
    void drainEvents();
    void handleEvent(const mpv_event& event);
    static void setOptions(const MpvClientApi& api, mpv_handle* handle, const QList<Option>& options);
    void onCommandReply(const mpv_event& event);
    void settleReply(const mpv_event& event);
    void onHook(const mpv_event& event);
    void onLogMessage(const mpv_event& event);
    // libmpv could not make the seek it took (in a stream it cannot seek, to
    // a place it has not read yet): the file plays on where it was.
    void seekNotMade();
    void onPropertyChange(const mpv_event& event);
    void readPosition();
    void applyFileSettings(const FileSettings* settings);
    void openOnlyWebAddress();

    quint64 nextReplyId() { return ++lastReplyId_; }
    QCoro::Task<void> sendCommand(const QStringList& arguments, bool seek);
    QCoro::Task<void> sendAsync(int error, quint64 replyId, QByteArray what, bool seek = false);
    bool seekUnanswered() const;
    // Tells the end held back while a seek was under way, if the file still
    // stands at its end now that the seek has landed (or was refused).
    void tellEndHeldBack();
    // Tells the end of the loaded file if libmpv stands there and has not
    // told it.
    void tellUntoldEnd();
    Load* loadByReply(quint64 replyId);
    Load* loadByEntry(qint64 entryId);
    void finishLoad(Load* load, const QString& error);

    const MpvClientApi& api_;
    mpv_handle* handle_ = nullptr;
    std::atomic<bool> drainQueued_{false};
    quint64 lastReplyId_ = 0;
    quint64 latestLoadReply_ = 0;
    std::vector<Load> loads_;
    std::vector<Reply> replies_;
    qint64 currentEntry_ = -1;
    bool fileReady_ = false;
    bool eofReached_ = false;
    bool awaitingRestart_ = false;  // a seek was taken, playback has not restarted after it
    bool seekNotBegun_ = false;     // a seek was taken, libmpv has not begun it
    bool webEntriesOnly_ = false;   // of the latest load, or of the file it follows
    bool endHeldBack_ = false;      // libmpv told the end while a seek was under way
    // The end flag as libmpv last told it, which it tells only when it changes.
    bool endToldByLibmpv_ = false;
    // The pause as last asked of libmpv (it starts paused), and whether the
    // latest load lifts it once its file has loaded.
    bool pauseAsked_ = true;
    bool resumeOnLoad_ = false;
    bool draining_ = false;
    // A released file sounds out; it is stopped when the timer fires first.
    bool soundingOut_ = false;
    QTimer soundOutTimer_;
    std::chrono::milliseconds positionEvery_{0};
    QTimer positionTimer_;
    bool positionReadPending_ = false;
};

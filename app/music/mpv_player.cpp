#include "music/mpv_player.h"

#include <QCoroFuture>
#include <QDebug>
#include <QMetaObject>
#include <QUrl>
#include <algorithm>
#include <clocale>

#include "core/async.h"
#include "core/file_names.h"
#include "core/lifetime.h"
#include "music/mpv_client_api.h"
#include "music/player_error.h"

namespace {

const char* const kTimePos = "time-pos";
const char* const kEofReached = "eof-reached";
const char* const kOnLoad = "on_load";
const char* const kOnUnload = "on_unload";
// Tells apart the time-pos observation, so that it can be ended alone.
const quint64 kTimePosObservation = 1;
// Hooks of other clients (none here) run before ours at lower numbers.
const int kHookPriority = 50;
// What the audio output holds is played within this, with room to spare.
constexpr std::chrono::milliseconds kSoundOut{1500};

QString mpvErrorText(int error) { return QString::fromUtf8(mpvClientApi().errorString(error)); }

QFuture<QString> started(QPromise<QString>& promise)
{
    QFuture<QString> future = promise.future();
    promise.start();
    return future;
}

void settle(QPromise<QString>& promise, const QString& error)
{
    promise.addResult(error);
    promise.finish();
}

// Free coroutines: they never touch the player after it answered, so a player
// that is deleted while a call is pending leaves nothing dangling.
QCoro::Task<void> awaitOutcome(QFuture<QString> outcome, QByteArray what)
{
    const QString error = co_await outcome;
    if (!error.isEmpty()) throw PlayerError(QString::fromUtf8(what) + QStringLiteral(": ") + error);
}

QCoro::Task<void> awaitLoad(QCoro::Task<void> pauseSet, QFuture<QString> loaded)
{
    co_await std::move(pauseSet);
    const QString error = co_await loaded;
    if (!error.isEmpty()) throw PlayerError(QStringLiteral("Cannot open the file: ") + error);
}

qint64 playlistEntryId(const mpv_node& result)
{
    if (result.format != MPV_FORMAT_NODE_MAP || !result.u.list) return -1;
    const mpv_node_list& map = *result.u.list;
    for (int i = 0; i < map.num; ++i) {
        if (qstrcmp(map.keys[i], "playlist_entry_id") == 0 && map.values[i].format == MPV_FORMAT_INT64)
            return map.values[i].u.int64;
    }
    return -1;
}

const QString kDisposed = QStringLiteral("the player is closed");

}  // namespace

void MpvPlayer::prepareProcess() { std::setlocale(LC_NUMERIC, "C"); }

MpvPlayer::Handle& MpvPlayer::Handle::operator=(Handle&& other) noexcept
{
    if (this != &other) {
        if (handle_) mpvClientApi().terminateDestroy(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

MpvPlayer::Handle::~Handle()
{
    if (handle_) mpvClientApi().terminateDestroy(handle_);
}

MpvPlayer::Handle MpvPlayer::start(const Setup& setup)
{
    const MpvClientApi& api = mpvClientApi();
    Handle started(api.create());
    if (!started.handle_) throw PlayerError(QStringLiteral("libmpv could not create a player"));

    setOptions(api, started.handle_, setup.creationOptions);
    if (const int error = api.initialize(started.handle_); error < 0)
        throw PlayerError(QStringLiteral("libmpv could not start: ") + mpvErrorText(error));
    setOptions(api, started.handle_, setup.options);
    if (!setup.logLevel.isEmpty()) api.requestLogMessages(started.handle_, setup.logLevel.constData());
    return started;
}

MpvPlayer::MpvPlayer(const Setup& setup, QObject* parent) : MpvPlayer(start(setup), parent) {}

MpvPlayer::MpvPlayer(Handle handle, QObject* parent) : MpvPlayer(std::move(handle), mpvClientApi(), parent) {}

MpvPlayer::MpvPlayer(Handle handle, const MpvClientApi& api, QObject* parent)
    : QObject(parent), api_(api), handle_(std::exchange(handle.handle_, nullptr))
{
    if (!handle_) throw PlayerError(QStringLiteral("libmpv could not create a player"));
    api_.observeProperty(handle_, kTimePosObservation, kTimePos, MPV_FORMAT_DOUBLE);
    api_.observeProperty(handle_, 0, kEofReached, MPV_FORMAT_FLAG);
    api_.hookAdd(handle_, 0, kOnLoad, kHookPriority);
    api_.hookAdd(handle_, 0, kOnUnload, kHookPriority);
    api_.setWakeupCallback(handle_, &MpvPlayer::wakeUp, this);
    // What libmpv queued before anyone listened (its start's log) is not
    // waiting for a wake-up that already went by.
    wakeUp(this);

    soundOutTimer_.setSingleShot(true);
    soundOutTimer_.setInterval(kSoundOut);
    connect(&soundOutTimer_, &QTimer::timeout, this, [this] {
        if (std::exchange(soundingOut_, false))
            async::start(command({QStringLiteral("stop")}), QStringLiteral("player: "));
    });
    connect(&positionTimer_, &QTimer::timeout, this, &MpvPlayer::readPosition);
}

MpvPlayer::~MpvPlayer() { dispose(); }

void MpvPlayer::setOptions(const MpvClientApi& api, mpv_handle* handle, const QList<Option>& options)
{
    // Options this libmpv does not know are skipped; playback does not depend
    // on any single one of them.
    for (const auto& [name, value] : options) {
        const int error = api.setOptionString(handle, name.constData(), value.constData());
        if (error < 0) qDebug().noquote() << "player: option" << name << "skipped:" << mpvErrorText(error);
    }
}

void MpvPlayer::dispose()
{
    if (!handle_) return;
    // Once this returns no wakeup is running or will run (libmpv guards the
    // callback with a lock), so no call is queued for a deleted object.
    api_.setWakeupCallback(handle_, nullptr, nullptr);
    // Also releases a hook that is still waiting for us.
    api_.terminateDestroy(handle_);
    handle_ = nullptr;
    fileReady_ = false;
    eofReached_ = false;
    awaitingRestart_ = false;
    seekNotBegun_ = false;
    endHeldBack_ = false;
    soundingOut_ = false;
    soundOutTimer_.stop();
    positionTimer_.stop();
    positionReadPending_ = false;
    for (Load& load : std::exchange(loads_, {})) settle(load.done, kDisposed);
    for (Reply& reply : std::exchange(replies_, {})) settle(reply.done, kDisposed);
}

void MpvPlayer::wakeUp(void* context)
{
    // Called on one of libmpv's threads: only queue the drain, once.
    auto* player = static_cast<MpvPlayer*>(context);
    if (!player->drainQueued_.exchange(true))
        QMetaObject::invokeMethod(player, &MpvPlayer::drainEvents, Qt::QueuedConnection);
}

void MpvPlayer::drainEvents()
{
    drainQueued_.store(false);
    // A slot that spins a nested event loop must not drain underneath us:
    // the event being handled stays valid only until the next wait.
    if (draining_) return;
    draining_ = true;
    const lifetime::Guard alive(this);
    while (handle_) {
        mpv_event* event = api_.waitEvent(handle_, 0);
        if (event->event_id == MPV_EVENT_NONE) break;
        handleEvent(*event);
        if (!alive) return;
    }
    draining_ = false;
}

void MpvPlayer::handleEvent(const mpv_event& event)
{
    switch (event.event_id) {
        case MPV_EVENT_COMMAND_REPLY: onCommandReply(event); break;
        case MPV_EVENT_SET_PROPERTY_REPLY: settleReply(event); break;
        case MPV_EVENT_START_FILE:
            currentEntry_ = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
            fileReady_ = false;
            eofReached_ = false;
            endHeldBack_ = false;
            awaitingRestart_ = false;
            seekNotBegun_ = false;
            break;
        case MPV_EVENT_SEEK: seekNotBegun_ = false; break;
        case MPV_EVENT_PLAYBACK_RESTART:
            // One restart can follow several seeks libmpv took together.
            if (!seekUnanswered()) {
                // A seek has taken the file away from an end told on
                // libmpv's behalf (it never told it, so it does not tell the
                // change either): its next end is news. The first restart of
                // a file follows no seek and leaves it where it stands; under
                // load it can come after an end told on its behalf, and the
                // end libmpv tells next is that same end.
                const bool afterSeek = std::exchange(awaitingRestart_, false);
                if (afterSeek && eofReached_ && !endToldByLibmpv_) {
                    eofReached_ = false;
                    emit eofReachedChanged(false);
                }
                tellEndHeldBack();
            }
            break;
        case MPV_EVENT_HOOK: onHook(event); break;
        case MPV_EVENT_FILE_LOADED:
            if (Load* load = loadByEntry(currentEntry_)) {
                fileReady_ = load->replyId == latestLoadReply_;
                if (fileReady_ && resumeOnLoad_)
                    async::start(setFlag(QByteArrayLiteral("pause"), false), QStringLiteral("player: "));
                // The released file it followed is left in the playlist.
                if (load->follows)
                    async::start(command({QStringLiteral("playlist-clear")}), QStringLiteral("player: "));
                finishLoad(load, {});
                // Its waiter resumes in a later turn; what libmpv tells next
                // in this pass (a file opened near its end may end at once)
                // already belongs to the loaded file.
                if (fileReady_) emit loaded();
                // libmpv may tell the end of a file opened at its very end
                // before it tells the file loaded.
                if (fileReady_ && !seekUnanswered() && !awaitingRestart_) tellEndHeldBack();
            }
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(event.data);
            if (end->playlist_entry_id == currentEntry_) {
                fileReady_ = false;
                eofReached_ = false;
                endHeldBack_ = false;
                awaitingRestart_ = false;
                seekNotBegun_ = false;
            }
            if (Load* load = loadByEntry(end->playlist_entry_id)) {
                finishLoad(load, end->reason == MPV_END_FILE_REASON_ERROR ? mpvErrorText(end->error)
                                                                          : QStringLiteral("stopped before it loaded"));
            }
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: onPropertyChange(event); break;
        case MPV_EVENT_GET_PROPERTY_REPLY:
            // Only the position is read this way; a read fails while no file plays.
            positionReadPending_ = false;
            if (event.error >= 0) onPropertyChange(event);
            break;
        case MPV_EVENT_LOG_MESSAGE: onLogMessage(event); break;
        default: break;
    }
}

void MpvPlayer::onCommandReply(const mpv_event& event)
{
    if (Load* load = loadByReply(event.reply_userdata)) {
        if (event.error < 0) {
            finishLoad(load, mpvErrorText(event.error));
            return;
        }
        load->entryId = playlistEntryId(static_cast<const mpv_event_command*>(event.data)->result);
        if (load->entryId < 0) finishLoad(load, QStringLiteral("libmpv did not queue the file"));
        return;
    }
    settleReply(event);
}

void MpvPlayer::settleReply(const mpv_event& event)
{
    for (auto it = replies_.begin(); it != replies_.end(); ++it) {
        if (it->replyId != event.reply_userdata) continue;
        const bool refusedSeek = it->seek && event.error < 0;
        const bool resumed = it->resumes && event.error >= 0;
        if (it->seek && event.error >= 0) awaitingRestart_ = seekNotBegun_ = true;
        settle(it->done, event.error < 0 ? mpvErrorText(event.error) : QString());
        replies_.erase(it);
        if (refusedSeek) {
            emit seekRefused();
            if (!seekUnanswered() && !awaitingRestart_) tellEndHeldBack();
        }
        // libmpv tells a change of the end only while playing: a file that
        // took in its last audio while paused (opened near its end, paused as
        // it loaded) stands at its end untold, and stays so once resumed.
        if (resumed && !seekUnanswered() && !awaitingRestart_) tellUntoldEnd();
        return;
    }
}

void MpvPlayer::onLogMessage(const mpv_event& event)
{
    const auto* message = static_cast<const mpv_event_log_message*>(event.data);
    const QByteArray prefix(message->prefix);
    const QByteArray level(message->level);
    const QByteArray text(message->text);
    // libmpv answers a seek it cannot make as one it took, then drops it and
    // says so only in its log (two lines), after whatever else it had to
    // tell. That is a refusal, not a playback error.
    if (prefix == "cplayer" && level == "error") {
        if (text.startsWith("Cannot seek")) {
            if (std::exchange(seekNotBegun_, false)) seekNotMade();
            return;
        }
        if (text.contains("force-seekable")) return;
    }
    emit logMessage(prefix, level, QString::fromUtf8(text));
}

void MpvPlayer::seekNotMade()
{
    awaitingRestart_ = false;
    emit seekRefused();
    if (!seekUnanswered()) tellEndHeldBack();
}

void MpvPlayer::onHook(const mpv_event& event)
{
    const auto* hook = static_cast<const mpv_event_hook*>(event.data);
    if (qstrcmp(hook->name, kOnLoad) == 0) {
        const Load* load = loadByEntry(currentEntry_);
        applyFileSettings(load ? &load->settings : nullptr);
        if (!load && webEntriesOnly_) openOnlyWebAddress();
    } else if (qstrcmp(hook->name, kOnUnload) == 0) {
        applyFileSettings(nullptr);
        api_.setPropertyString(handle_, "end", "none");
    }
    api_.hookContinue(handle_, hook->id);
}

void MpvPlayer::applyFileSettings(const FileSettings* settings)
{
    // A list node, not a comma-joined string: header values may hold commas.
    std::vector<QByteArray> lines;
    if (settings) {
        for (const QString& field : settings->headerFields) lines.push_back(field.toUtf8());
    }
    std::vector<mpv_node> items(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        items[i].format = MPV_FORMAT_STRING;
        items[i].u.string = const_cast<char*>(lines[i].constData());
    }
    mpv_node_list list{};
    list.num = int(items.size());
    list.values = items.data();
    mpv_node headers{};
    headers.format = MPV_FORMAT_NODE_ARRAY;
    headers.u.list = &list;
    if (const int error = api_.setProperty(handle_, "http-header-fields", MPV_FORMAT_NODE, &headers); error < 0)
        qWarning().noquote() << "player: request headers:" << mpvErrorText(error);

    const QByteArray start = settings && settings->startSeconds ? QByteArray::number(*settings->startSeconds, 'f', 6)
                                                                : QByteArrayLiteral("none");
    if (const int error = api_.setPropertyString(handle_, "start", start.constData()); error < 0)
        qWarning().noquote() << "player: start offset:" << mpvErrorText(error);
}

void MpvPlayer::openOnlyWebAddress()
{
    const QString target = propertyString("stream-open-filename");
    const QString scheme = QUrl(target).scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return;
    // An empty stream: the entry fails without reaching anything.
    api_.setPropertyString(handle_, "stream-open-filename", "null://");
    emit logMessage(QByteArrayLiteral("stream"), QByteArrayLiteral("error"),
                    QStringLiteral("not opened, not a web address: ") + target);
}

void MpvPlayer::onPropertyChange(const mpv_event& event)
{
    const auto* property = static_cast<const mpv_event_property*>(event.data);
    if (qstrcmp(property->name, kTimePos) == 0) {
        // libmpv hands out the latest position it measured, which can be one
        // from just before a seek even after it has answered the seek.
        if (property->format != MPV_FORMAT_DOUBLE || !fileReady_ || seekUnanswered() || awaitingRestart_) return;
        emit positionChanged(*static_cast<const double*>(property->data));
    } else if (qstrcmp(property->name, kEofReached) == 0) {
        const bool reached = property->format == MPV_FORMAT_FLAG && *static_cast<const int*>(property->data) != 0;
        endToldByLibmpv_ = reached;
        // An end told between the start of the latest file and its load is
        // that file's: told once it has loaded.
        if (!fileReady_) {
            if (reached && currentEntry_ >= 0 && loadByEntry(currentEntry_)) endHeldBack_ = true;
            return;
        }
        // An end told while a seek is under way is that of the place before
        // the seek; whether the file still stands at its end is known once
        // the seek has landed.
        if (reached && (seekUnanswered() || awaitingRestart_)) {
            endHeldBack_ = true;
            return;
        }
        if (reached == eofReached_) return;
        eofReached_ = reached;
        emit eofReachedChanged(reached);
    }
}

void MpvPlayer::setPositionReadEvery(std::chrono::milliseconds interval)
{
    if (!handle_ || interval == positionEvery_) return;
    const bool wasObserved = positionEvery_.count() == 0;
    positionEvery_ = interval;
    if (interval.count() == 0) {
        positionTimer_.stop();
        // libmpv tells the current value at once, then every change.
        api_.observeProperty(handle_, kTimePosObservation, kTimePos, MPV_FORMAT_DOUBLE);
        return;
    }
    if (wasObserved) api_.unobserveProperty(handle_, kTimePosObservation);
    positionTimer_.start(interval);
}

void MpvPlayer::readPosition()
{
    // Nothing to read before a file has loaded; one read at a time.
    if (!handle_ || !fileReady_ || positionReadPending_) return;
    positionReadPending_ = api_.getPropertyAsync(handle_, 0, kTimePos, MPV_FORMAT_DOUBLE) >= 0;
}

void MpvPlayer::tellEndHeldBack()
{
    // libmpv tells a change of the end only once: it may not tell again an
    // end that lasted through the seek.
    if (std::exchange(endHeldBack_, false)) tellUntoldEnd();
}

void MpvPlayer::tellUntoldEnd()
{
    if (!fileReady_ || eofReached_ || propertyString("eof-reached") != QLatin1String("yes")) return;
    eofReached_ = true;
    emit eofReachedChanged(true);
}

bool MpvPlayer::seekUnanswered() const
{
    return std::any_of(replies_.cbegin(), replies_.cend(), [](const Reply& reply) { return reply.seek; });
}

MpvPlayer::Load* MpvPlayer::loadByReply(quint64 replyId)
{
    for (Load& load : loads_) {
        if (load.replyId == replyId) return &load;
    }
    return nullptr;
}

MpvPlayer::Load* MpvPlayer::loadByEntry(qint64 entryId)
{
    if (entryId < 0) return nullptr;
    for (Load& load : loads_) {
        if (load.entryId == entryId) return &load;
    }
    return nullptr;
}

void MpvPlayer::finishLoad(Load* load, const QString& error)
{
    settle(load->done, error);
    loads_.erase(loads_.begin() + (load - loads_.data()));
}

QCoro::Task<void> MpvPlayer::load(QString target, FileSettings settings, bool paused)
{
    if (!handle_) return failedPlayerTask(kDisposed);
    // Events still queued for the file being replaced are not reported.
    fileReady_ = false;
    eofReached_ = false;
    endHeldBack_ = false;
    // After a released file, which sits at its end, libmpv goes on to the
    // next entry of its playlist as at the end of any file: the output keeps
    // what it holds and the new file's sound follows it.
    const bool follows = std::exchange(soundingOut_, false) && !paused;
    soundOutTimer_.stop();

    // libmpv runs asynchronous requests in the order they were made, so the
    // pause state is in place before the file starts. A paused output still
    // holds the last of the file being replaced, and lifted before the
    // replace it would play that first: the pause is lifted once the new
    // file has loaded instead.
    const bool resumeOnceLoaded = !paused && !follows && pauseAsked_;
    QCoro::Task<void> pauseSet = setFlag(QByteArrayLiteral("pause"), paused || resumeOnceLoaded);
    resumeOnLoad_ = resumeOnceLoaded;

    const quint64 replyId = nextReplyId();
    // A local path may hold names that are not UTF-8.
    const QByteArray path = file_names::toNative(target);
    const char* arguments[] = {"loadfile", path.constData(), follows ? "append" : "replace", nullptr};
    if (const int error = api_.commandAsync(handle_, replyId, arguments); error < 0)
        return failedPlayerTask(QStringLiteral("Cannot open the file: ") + mpvErrorText(error));

    latestLoadReply_ = replyId;
    // A file queued to follow must not lift the limit of the one still playing.
    webEntriesOnly_ = settings.webEntriesOnly || (follows && webEntriesOnly_);
    loads_.push_back(Load{replyId, -1, std::move(settings), follows, QPromise<QString>()});
    return awaitLoad(std::move(pauseSet), started(loads_.back().done));
}

QCoro::Task<void> MpvPlayer::stop()
{
    resumeOnLoad_ = false;
    fileReady_ = false;
    eofReached_ = false;
    endHeldBack_ = false;
    latestLoadReply_ = 0;
    soundingOut_ = false;
    soundOutTimer_.stop();
    return command({QStringLiteral("stop")});
}

void MpvPlayer::release()
{
    fileReady_ = false;
    eofReached_ = false;
    endHeldBack_ = false;
    latestLoadReply_ = 0;
    soundingOut_ = true;
    soundOutTimer_.start();
}

QCoro::Task<void> MpvPlayer::command(QStringList arguments) { return sendCommand(arguments, false); }

QCoro::Task<void> MpvPlayer::seek(double seconds, bool exact)
{
    return sendCommand({QStringLiteral("seek"), QString::number(seconds, 'f', 6),
                        exact ? QStringLiteral("absolute+exact") : QStringLiteral("absolute")},
                       true);
}

QCoro::Task<void> MpvPlayer::sendCommand(const QStringList& arguments, bool seek)
{
    if (!handle_) return failedPlayerTask(kDisposed);
    std::vector<QByteArray> texts;
    for (const QString& argument : arguments) texts.push_back(argument.toUtf8());
    std::vector<const char*> argv;
    for (const QByteArray& text : texts) argv.push_back(text.constData());
    argv.push_back(nullptr);
    const quint64 replyId = nextReplyId();
    return sendAsync(api_.commandAsync(handle_, replyId, argv.data()), replyId, texts.front(), seek);
}

QCoro::Task<void> MpvPlayer::setProperty(QByteArray name, double value)
{
    if (!handle_) return failedPlayerTask(kDisposed);
    const quint64 replyId = nextReplyId();
    return sendAsync(api_.setPropertyAsync(handle_, replyId, name.constData(), MPV_FORMAT_DOUBLE, &value), replyId,
                     "set " + name);
}

QCoro::Task<void> MpvPlayer::setFlag(QByteArray name, bool value)
{
    if (!handle_) return failedPlayerTask(kDisposed);
    int flag = value ? 1 : 0;
    const quint64 replyId = nextReplyId();
    const int error = api_.setPropertyAsync(handle_, replyId, name.constData(), MPV_FORMAT_FLAG, &flag);
    QCoro::Task<void> answered = sendAsync(error, replyId, "set " + name);
    if (error >= 0 && name == "pause" && !value) replies_.back().resumes = true;
    if (name == "pause") {
        // Whoever asks last decides: a pause or play asked while a file
        // opens takes the place of the lift waiting for it.
        pauseAsked_ = value;
        resumeOnLoad_ = false;
    }
    return answered;
}

QCoro::Task<void> MpvPlayer::sendAsync(int error, quint64 replyId, QByteArray what, bool seek)
{
    if (error < 0) return failedPlayerTask(QString::fromUtf8(what) + QStringLiteral(": ") + mpvErrorText(error));
    replies_.push_back(Reply{replyId, QPromise<QString>(), seek});
    return awaitOutcome(started(replies_.back().done), std::move(what));
}

bool MpvPlayer::setPropertyNow(const char* name, const QString& value)
{
    if (!handle_) return false;
    const int error = api_.setPropertyString(handle_, name, value.toUtf8().constData());
    if (error < 0) qWarning().noquote() << "player: set" << name << mpvErrorText(error);
    return error >= 0;
}

QString MpvPlayer::propertyString(const char* name) const
{
    if (!handle_) return {};
    char* value = api_.getPropertyString(handle_, name);
    if (!value) return {};
    const QString text = QString::fromUtf8(value);
    api_.free(value);
    return text;
}

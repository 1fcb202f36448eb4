#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QObject>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"

class QSocketNotifier;
class QThreadPool;

namespace plugin {

// The threads that parse large frames and convert plug-in results, apart
// from the global pool, which a library scan may keep busy.
QThreadPool& resultThreads();

// One end of the socket between the program and a plug-in worker. Messages
// are compact JSON texts, each after its length as four bytes (big-endian).
// Lives on one thread's event loop; the descriptor is owned and closed here.
class FrameChannel : public QObject {
    Q_OBJECT

public:
    // A frame longer than this ends the channel: no honest message is (a
    // call's result is held far below it, see maxResultBytes).
    static constexpr quint32 maxFrame = 64u * 1024 * 1024;
    // A call's result whose JSON text is longer than this is refused by the
    // worker, with an error in its place.
    static constexpr qsizetype maxResultBytes = 32 * 1024 * 1024;
    // Frames from this size on are parsed off the channel's thread (they
    // still arrive in order); smaller ones on it.
    static constexpr qsizetype parseOffThreadFrom = 256 * 1024;
    // Bytes read in one turn of the event loop at most: a large answer that
    // the peer writes as fast as it is read comes over several turns.
    static constexpr qsizetype maxReadPerTurn = 2 * 1024 * 1024;
    // Bytes of an unreadable frame handed on.
    static constexpr qsizetype unreadableHead = 64;

    explicit FrameChannel(int fd, QObject* parent = nullptr);
    ~FrameChannel() override;

    // Parses large frames on resultThreads() (the program's side, whose
    // thread is the main loop).
    void setParseOffThread(bool on) { parseOffThread_ = on; }
    // After delivering what a read brought, reads again before going back
    // to the event loop (at most maxRereads times in a row): a peer that
    // sends its next message as soon as it has the answer has usually sent
    // it by then, and the round through the loop is saved. For the worker,
    // whose program waits on each answer.
    void setRereadAfterDelivery(bool on) { rereadAfterDelivery_ = on; }
    static constexpr int maxRereads = 16;
    // A peer whose last message came within this time of the last one sent
    // to it answers at once. With rereads on, after serving a message and
    // sending on, this side stays awake until that long after the send for
    // the next one instead of sleeping until the socket wakes it (waking a
    // sleeping process costs more than the whole call of a quick peer). A
    // channel that is not in such a run of calls never waits.
    static constexpr std::chrono::microseconds quickAnswer{50};
    // For the program's side, right after sending a message that the peer
    // answers (a call): when the peer answered the last one quickly, the
    // thread stays awake once its event loop has nothing else to do, until
    // the answer can be read or quickAnswer has passed since the send. The
    // loop then finds the answer at once, without going to sleep and being
    // woken for it. The answer is still read and delivered by the loop.
    void awaitAnswer();

    // Offered every frame read on the channel's thread before it is parsed;
    // a frame it takes (returns true for) is not parsed nor delivered as a
    // message. The worker's way to serve a call without a JSON tree.
    void setFrameTaker(std::function<bool(QByteArrayView frame)> taker) { frameTaker_ = std::move(taker); }

    // Queues a message; it is written as the socket takes it, in order.
    void send(const Json& message);
    // The same with the message already in its JSON text.
    void sendText(const std::string& text);
    // Reads every message the socket holds right now and delivers them
    // before returning (the peer's last words when it has ended), except
    // those still being parsed off the thread (see parsing()).
    void drain();
    // Whether a message is still being parsed; settled() follows once
    // every message read so far is delivered.
    bool parsing() const { return !queue_.empty(); }
    // Writes everything queued, waiting for the socket up to the time given.
    bool flush(int timeoutMs);
    // Stops reading and writing and closes the socket; nothing is delivered
    // afterwards.
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // A blocking read of one message, for the worker's boot record; none when
    // the socket ends first or the frame is not JSON.
    static std::optional<Json> readOne(int fd);

signals:
    // The receiver may take the message apart (move from it).
    void message(Json& message);
    void settled();
    // A frame that is not JSON the program reads, in its turn among the
    // messages: its first bytes (at most unreadableHead), which tell whose
    // answer it was.
    void unreadable(const QByteArray& head);
    // The peer closed its end, or the socket failed; sent once.
    void ended();

private:
    void onReadable();
    // Reads what the socket holds; untilEmpty: until a read finds nothing.
    void readAvailable(bool untilEmpty);
    // Notes whether what just arrived came within quickAnswer of the last send.
    void noteArrival();
    // Waits awake until quickAnswer after the last send for something to
    // read; whether it came. Skipped after waits in vain (see there).
    bool waitAwake();
    // The event loop is about to sleep: waits for a quick answer first.
    void onAboutToBlock();
    void onWritable();
    void writeSome();
    void deliver();
    void flushQueue();
    void end();

    // A frame in arrival order: parsed here, or still being parsed.
    struct Parsed {
        std::optional<Json> value;  // none: not JSON
        QByteArray head;            // when not JSON: the frame's first bytes
        bool done = false;
    };
    // Hands on a parsed frame: its message, or its head when it was not JSON.
    void handOn(std::optional<Json>& value, QByteArrayView text);

    int fd_ = -1;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QByteArray in_;
    QByteArray out_;
    bool ended_ = false;
    bool parseOffThread_ = false;
    bool rereadAfterDelivery_ = false;
    QElapsedTimer sentAt_;    // since the last message that awaits an answer was written
    bool peerQuick_ = false;  // the last answer came within quickAnswer
    bool watchesLoop_ = false;
    // Waits in vain in a row, and the waits left to skip because of them.
    static constexpr int maxSkipDoublings = 8;
    int failedWaits_ = 0;
    int waitsToSkip_ = 0;
    std::deque<std::shared_ptr<Parsed>> queue_;
    std::function<bool(QByteArrayView)> frameTaker_;
};

}  // namespace plugin

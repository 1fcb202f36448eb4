#pragma once

#include <QByteArray>
#include <QObject>

#include "core/json.h"

class QSocketNotifier;

namespace plugin {

// One end of the socket between the program and a plug-in worker. Messages
// are compact JSON texts, each after its length as four bytes (big-endian).
// Lives on one thread's event loop; the descriptor is owned and closed here.
class FrameChannel : public QObject {
    Q_OBJECT

public:
    // A frame longer than this ends the channel: no honest message is.
    static constexpr quint32 maxFrame = 512u * 1024 * 1024;

    explicit FrameChannel(int fd, QObject* parent = nullptr);
    ~FrameChannel() override;

    // Queues a message; it is written as the socket takes it, in order.
    void send(const Json& message);
    // Reads every message the socket holds right now and delivers them
    // before returning (the peer's last words when it has ended).
    void drain();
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
    void message(const Json& message);
    // The peer closed its end, or the socket failed; sent once.
    void ended();

private:
    void onReadable();
    void onWritable();
    void writeSome();
    void deliver();
    void end();

    int fd_ = -1;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QByteArray in_;
    QByteArray out_;
    bool ended_ = false;
};

}  // namespace plugin

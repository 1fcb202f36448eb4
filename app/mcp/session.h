#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "core/shared_result.h"

// One open event stream of a session: a connection that carries server-sent
// events until the client goes away.
class McpEventStream : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void write(const QByteArray& bytes) = 0;
    // Waits until what was written has left, at most timeout; false when it
    // did not (the peer stopped reading, or the connection broke).
    virtual QCoro::Task<bool> flush(std::chrono::milliseconds timeout) = 0;
    // Ends the stream, waiting at most timeout for what is still queued.
    virtual QCoro::Task<void> close(std::chrono::milliseconds timeout) = 0;

signals:
    // The peer closed its side or the connection failed.
    void ended();
};

// A client's MCP session: what discovery unlocked for it and its open event
// streams. Frames to one stream are written in order and never interleave; a
// stream that does not drain within writeTimeout is dropped.
class McpSession : public std::enable_shared_from_this<McpSession> {
public:
    static constexpr std::chrono::milliseconds kWriteTimeout{5000};
    // Frames of an event stream.
    static const QByteArray kConnectedFrame;  // ": connected\n\n"
    static const QByteArray kPingFrame;       // ": ping\n\n"
    static QByteArray listChangedFrame();

    explicit McpSession(QString id, std::chrono::milliseconds writeTimeout = kWriteTimeout);

    // "mlv_" and 32 lower-case hex digits from the system's secure random source.
    static QString newId();

    const QString id;
    std::chrono::steady_clock::time_point lastSeen = std::chrono::steady_clock::now();
    QSet<QString> unlockedCategories;
    QSet<QString> unlockedNames;

    int streamCount() const { return int(streams_.size()); }
    bool hasStream(const McpEventStream* stream) const;

    // Adds the stream; the result completes when it is detached.
    std::shared_ptr<cache::SharedDone> attachSse(std::shared_ptr<McpEventStream> stream);
    void detachSse(const McpEventStream* stream);
    // The oldest open stream, or nullptr.
    McpEventStream* oldestStream() const;

    // Sends the tool-list change to this session's streams.
    void notify();
    // Queues the frame on every open stream.
    void broadcast(const QByteArray& frame);

    // Serves an attached event stream until it ends or is detached, then
    // destroys it. onChanged runs once the stream is attached.
    QCoro::Task<void> serveSse(std::shared_ptr<McpEventStream> stream, std::function<void()> onChanged);

    // Detaches every stream, then closes each, at most writeTimeout apiece.
    QCoro::Task<void> close();

private:
    struct Stream {
        std::shared_ptr<McpEventStream> stream;
        std::shared_ptr<cache::SharedDone> detached;
        QList<QByteArray> pending;
        bool writing = false;
    };
    Stream* find(const McpEventStream* stream);
    static QCoro::Task<void> pump(std::shared_ptr<McpSession> self, std::shared_ptr<McpEventStream> stream);
    static QCoro::Task<void> serve(std::shared_ptr<McpSession> self, std::shared_ptr<McpEventStream> stream,
                                   std::function<void()> onChanged);
    static QCoro::Task<void> closeStreams(QList<std::shared_ptr<Stream>> streams, std::chrono::milliseconds timeout);

    std::chrono::milliseconds writeTimeout_;
    QList<std::shared_ptr<Stream>> streams_;
};

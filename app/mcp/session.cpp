/*
 * Delivers frames to the event streams of one session. broadcast() appends a frame to each
 * stream's own queue and starts a pump() where none is running, so a slow stream does not hold up
 * the others. serveSse() attaches a stream and waits until detachSse() resolves its result, be it
 * after the peer left, a failed flush or close(). The session must be owned by a shared_ptr, since
 * broadcast() and serveSse() call shared_from_this().
 */
#include "mcp/session.h"

#include <QPointer>
#include <QRandomGenerator>

#include "core/async.h"
#include "mcp/json_rpc.h"

// In server-sent events a line starting with a colon is a comment that clients ignore, and the
// blank line ends the block.
const QByteArray McpSession::kConnectedFrame = QByteArrayLiteral(": connected\n\n");
const QByteArray McpSession::kPingFrame = QByteArrayLiteral(": ping\n\n");

QByteArray McpSession::listChangedFrame()
{
    return QByteArrayLiteral("event: message\ndata: ") +
           QByteArray::fromStdString(json::dump(mcp::jsonRpcNotification())) + QByteArrayLiteral("\n\n");
}

McpSession::McpSession(QString id, std::chrono::milliseconds writeTimeout)
    : id(std::move(id)), writeTimeout_(writeTimeout)
{}

QString McpSession::newId()
{
    QString id = QStringLiteral("mlv_");
    for (int i = 0; i < 16; ++i) {
        const quint32 byte = QRandomGenerator::system()->bounded(256u);
        // Padding to two digits keeps the length fixed: 10 gives "0a", and 16 bytes after the
        // prefix make 36 characters.
        id += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return id;
}

// The result is valid until the entry leaves streams_, so it must be looked up again after a
// suspension, as pump() does.
McpSession::Stream* McpSession::find(const McpEventStream* stream)
{
    for (const auto& entry : streams_) {
        if (entry->stream.get() == stream) return entry.get();
    }
    return nullptr;
}

bool McpSession::hasStream(const McpEventStream* stream) const
{
    return std::any_of(streams_.cbegin(), streams_.cend(),
                       [stream](const auto& entry) { return entry->stream.get() == stream; });
}

McpEventStream* McpSession::oldestStream() const
{
    return streams_.isEmpty() ? nullptr : streams_.first()->stream.get();
}

std::shared_ptr<cache::SharedDone> McpSession::attachSse(std::shared_ptr<McpEventStream> stream)
{
    // Attaching the same stream twice returns the first result, so it never gets a second queue or
    // pump.
    if (Stream* existing = find(stream.get())) return existing->detached;
    auto entry = std::make_shared<Stream>();
    entry->stream = std::move(stream);
    entry->detached = std::make_shared<cache::SharedDone>();
    streams_.append(entry);
    return entry->detached;
}

void McpSession::detachSse(const McpEventStream* stream)
{
    for (qsizetype i = 0; i < streams_.size(); ++i) {
        if (streams_.at(i)->stream.get() != stream) continue;
        // The entry is removed before its result is resolved, so a repeated call finds nothing and
        // does no harm; the local pointer keeps it alive meanwhile.
        const std::shared_ptr<Stream> entry = streams_.takeAt(i);
        entry->pending.clear();
        entry->detached->resolve({});
        return;
    }
}

void McpSession::notify() { broadcast(listChangedFrame()); }

void McpSession::broadcast(const QByteArray& frame)
{
    // A copy, because a pump started below may detach its stream and so change streams_.
    const auto snapshot = streams_;
    for (const auto& entry : snapshot) {
        entry->pending.append(frame);
        // One pump per stream keeps the order: if B arrives while A is being flushed, B waits in
        // pending and the running pump takes it next.
        if (entry->writing) continue;
        entry->writing = true;
        async::start(pump(shared_from_this(), entry->stream), QStringLiteral("mcp: "));
    }
}

// Writes the stream's queued frames one after another. Holding the session
// keeps the queue alive while a flush waits.
QCoro::Task<void> McpSession::pump(std::shared_ptr<McpSession> self, std::shared_ptr<McpEventStream> stream)
{
    for (;;) {
        // Searched anew in each round, since the stream may have been detached during the last
        // flush.
        Stream* entry = self->find(stream.get());
        if (!entry) co_return;
        if (entry->pending.isEmpty()) {
            // Nothing suspends between seeing the empty queue and clearing the flag, so the next
            // broadcast() reliably starts a new pump.
            entry->writing = false;
            co_return;
        }
        const QByteArray frame = entry->pending.takeFirst();
        stream->write(frame);
        const bool drained = co_await stream->flush(self->writeTimeout_);
        if (!drained) {
            // Detaching drops the frames still queued and resolves the result on which serve()
            // waits, which then closes the stream.
            self->detachSse(stream.get());
            co_return;
        }
    }
}

QCoro::Task<void> McpSession::serveSse(std::shared_ptr<McpEventStream> stream, std::function<void()> onChanged)
{
    // The static coroutine receives the session as a parameter, so its frame owns a reference for
    // as long as it is suspended.
    return serve(shared_from_this(), std::move(stream), std::move(onChanged));
}

QCoro::Task<void> McpSession::serve(std::shared_ptr<McpSession> self, std::shared_ptr<McpEventStream> stream,
                                    std::function<void()> onChanged)
{
    const auto detached = self->attachSse(stream);
    // The stream is also the context object, so the connection ends with it. The weak pointer
    // keeps this connection from prolonging the session's life.
    QObject::connect(stream.get(), &McpEventStream::ended, stream.get(),
                     [weak = std::weak_ptr<McpSession>(self), raw = stream.get()] {
                         if (auto session = weak.lock()) session->detachSse(raw);
                     });
    // Runs after attaching, so the callback already sees the stream in streamCount().
    if (onChanged) onChanged();
    co_await cache::awaitShared(detached);
    self->detachSse(stream.get());
    co_await stream->close(std::chrono::milliseconds(0));
}

// Not a coroutine itself: the streams are detached before it returns, and the closing task holds
// its own list and timeout, so the caller may release the session.
QCoro::Task<void> McpSession::close()
{
    const auto snapshot = streams_;
    for (const auto& entry : snapshot) detachSse(entry->stream.get());
    return closeStreams(snapshot, writeTimeout_);
}

QCoro::Task<void> McpSession::closeStreams(QList<std::shared_ptr<Stream>> streams, std::chrono::milliseconds timeout)
{
    // Closed one after another, so the waits add up: 8 streams at 5 s each may take 40 s.
    for (const auto& entry : streams) co_await entry->stream->close(timeout);
}

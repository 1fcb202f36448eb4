/*
 * Reads HTTP/1.x requests from one socket and writes their answers in turn, or hands the socket
 * over to an event stream. Socket signals drive process(), which pulls input into buffer_ and has
 * parse() step phase_ from the head through a body or chunks. A finished request leaves through
 * requestReady with phase_ at waiting; parsing rests until respond() is called, and beginStream()
 * ends it for good. A single timer, deadline_, covers the timed phases, each start replacing the
 * limit before it. Every way of closing passes through Phase::closing or the socket's disconnected
 * signal.
 */
#include "mcp/http_connection.h"

#include <QTcpSocket>
#include <sys/socket.h>

#include "mcp/session.h"

namespace mcp::http {

namespace {

// Longest chunk size line, extensions included, that may pile up without its line end before the
// request is refused.
constexpr qsizetype kMaxChunkLine = 1024;
// How long a closing connection waits for the peer to close its side before it is aborted.
constexpr std::chrono::milliseconds kLingerTime{2000};
// Input read ahead of the request being handled; past it the socket stops
// reading and the client's sends block.
constexpr qint64 kReadAhead = 64 * 1024;
// Answers not yet sent; past it no further request is taken until the client
// has read some.
constexpr qint64 kMaxUnsent = 1024 * 1024;
// Requests answered at once that are taken in one turn of the event loop
// before the other connections get theirs.
constexpr int kRequestsPerTurn = 16;

// Accepts a non-empty run of visible ASCII without HTTP separators. Bytes above 127 are refused
// whether char is signed or not: they are then either negative, so below 33, or at least 127.
bool isToken(const QByteArray& text)
{
    if (text.isEmpty()) return false;
    for (char c : text) {
        if (c <= 32 || c >= 127 || QByteArrayLiteral("()<>@,;:\\\"/[]?={}").contains(c)) return false;
    }
    return true;
}

// A Connection's socket once it carries an event stream.
class SocketStream final : public McpEventStream {
public:
    // One break can raise several of these signals, so ended may be emitted more than once. A
    // client that merely closes its sending side also ends the stream, through
    // readChannelFinished.
    explicit SocketStream(Connection* connection, QTcpSocket* socket) : connection_(connection), socket_(socket)
    {
        connect(socket, &QTcpSocket::disconnected, this, &McpEventStream::ended);
        connect(socket, &QTcpSocket::readChannelFinished, this, &McpEventStream::ended);
        connect(socket, &QTcpSocket::errorOccurred, this, &McpEventStream::ended);
    }

    // Dropping the last reference to the stream cuts the connection. The pointer is guarded
    // because the connection deletes itself once its socket disconnects, possibly before the
    // stream goes.
    ~SocketStream() override
    {
        if (connection_) connection_->abort();
    }

    // Bytes for a socket that is gone or no longer connected are dropped without notice; the
    // writer learns of it through ended or a false from flush().
    void write(const QByteArray& bytes) override
    {
        if (socket_ && socket_->state() == QAbstractSocket::ConnectedState) socket_->write(bytes);
    }

    QCoro::Task<bool> flush(std::chrono::milliseconds timeout) override
    {
        if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) co_return false;
        socket_->flush();
        if (socket_->bytesToWrite() == 0) co_return true;
        // The waiter lives in the coroutine's frame, so leaving flush() stops its timer and
        // disconnects its slots.
        FlushWaiter waiter(socket_, timeout);
        const bool drained = co_await cache::awaitShared(waiter.result);
        co_return drained;
    }

    // A timeout of zero skips the flush, and abort() then discards whatever is unsent. The
    // connection is checked after the wait because it may have been destroyed meanwhile.
    QCoro::Task<void> close(std::chrono::milliseconds timeout) override
    {
        if (timeout.count() > 0) co_await flush(timeout);
        if (connection_) connection_->abort();
    }

private:
    // Completes with true once the socket has nothing left to write, with
    // false when it breaks or the time runs out first.
    class FlushWaiter : public QObject {
    public:
        FlushWaiter(QTcpSocket* socket, std::chrono::milliseconds timeout)
        {
            // Each slot holds the result: resolving it may end the waiter.
            connect(socket, &QTcpSocket::bytesWritten, this, [r = result, socket] {
                // The signal comes for each portion written, so only an empty write buffer counts
                // as done.
                if (socket->bytesToWrite() == 0) r->resolve(true);
            });
            connect(socket, &QTcpSocket::disconnected, this, [r = result] { r->resolve(false); });
            connect(socket, &QTcpSocket::errorOccurred, this, [r = result] { r->resolve(false); });
            // The connection owns the socket and may delete it during the wait; without this the
            // waiter would sit until its timeout.
            connect(socket, &QObject::destroyed, this, [r = result] { r->resolve(false); });
            timer_.setSingleShot(true);
            connect(&timer_, &QTimer::timeout, this, [r = result] { r->resolve(false); });
            timer_.start(timeout);
        }
        // Initialised before the constructor body runs, so the slots connected there can already
        // capture it.
        std::shared_ptr<cache::SharedResult<bool>> result = std::make_shared<cache::SharedResult<bool>>();

    private:
        QTimer timer_;
    };

    QPointer<Connection> connection_;
    QPointer<QTcpSocket> socket_;
};

}  // namespace

// Names are stored in lower case by parseHead(), so the argument must be lower case too. Unlike
// header(), this tells a header with an empty value from a missing one.
bool Request::hasHeader(const QByteArray& lowerName) const
{
    return std::any_of(headers.cbegin(), headers.cend(), [&](const auto& h) { return h.first == lowerName; });
}

int Request::headerCount(const QByteArray& lowerName) const
{
    return int(std::count_if(headers.cbegin(), headers.cend(), [&](const auto& h) { return h.first == lowerName; }));
}

QList<QByteArray> Request::headerValues(const QByteArray& lowerName) const
{
    QList<QByteArray> values;
    for (const auto& h : headers) {
        if (h.first == lowerName) values.append(h.second);
    }
    return values;
}

// Gives the first value when a header is repeated, and an empty one when it is missing. Where a
// repetition matters, headerCount() has to be asked as well.
QByteArray Request::header(const QByteArray& lowerName) const
{
    for (const auto& h : headers) {
        if (h.first == lowerName) return h.second;
    }
    return {};
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 202: return "Accepted";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 415: return "Unsupported Media Type";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return "Status";
    }
}

Connection::Connection(QTcpSocket* socket, Limits limits, HeadFilter filter, QObject* parent)
    : QObject(parent), socket_(socket), limits_(limits), filter_(std::move(filter))
{
    // The socket becomes a child of the connection, so the deleteLater() on disconnect destroys
    // both together.
    socket->setParent(this);
    socket->setReadBufferSize(kReadAhead);
    connect(socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, &Connection::onBytesWritten);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &Connection::onDeadline);
    waiting_.start();
    startDeadline(limits_.headerTimeout);
}

Connection::~Connection() = default;

bool Connection::isOpen() const { return socket_ && socket_->state() != QAbstractSocket::UnconnectedState; }

// True between requests, while a head is still incomplete, and once closing; false from the moment
// a body is read until its answer is out, and during a stream.
bool Connection::mayGiveWay() const { return phase_ == Phase::head || phase_ == Phase::closing; }

void Connection::startDeadline(std::chrono::milliseconds after)
{
    deadline_.setInterval(after);
    deadline_.start();
}

// The phase changes first because aborting the socket emits signals at once, and slots run by them
// must already see a closing connection. Deletion is deferred, so callers further up the stack may
// still return through this object.
void Connection::abort()
{
    phase_ = Phase::closing;
    deadline_.stop();
    if (socket_) socket_->abort();
    deleteLater();
}

void Connection::onDeadline()
{
    // A client that leaves its answers unread is cut off without a 408, which would only queue
    // behind them. In the waiting and streaming phases time is not limited here.
    switch (phase_) {
        case Phase::head:
            // Nothing of a request arrived: close quietly. A head begun but
            // not finished in time is answered.
            if (!headBegun_ || blockedOnWrite_ || (buffer_.isEmpty() && socket_ && socket_->bytesAvailable() == 0))
                abort();
            else
                fail(408);
            return;
        case Phase::body:
        case Phase::chunkSize:
        case Phase::chunkData:
        case Phase::chunkTrailer: fail(408); return;
        case Phase::closing: abort(); return;
        case Phase::waiting:
        case Phase::streaming: return;
    }
}

void Connection::onReadyRead()
{
    if (!socket_) return;
    if (phase_ == Phase::streaming || phase_ == Phase::closing) {
        socket_->readAll();  // a stream's client has nothing to say; a closing one is drained
        return;
    }
    if (phase_ == Phase::waiting || blockedOnWrite_) return;  // read on once the answer is out
    // Only the first bytes of a head restart the timer. Later ones do not, so a client sending one
    // byte at a time still has to finish within headerTimeout.
    if (phase_ == Phase::head && !headBegun_) {
        headBegun_ = true;
        startDeadline(limits_.headerTimeout);
    }
    process();
}

void Connection::onBytesWritten()
{
    if (!blockedOnWrite_ || !socket_) return;
    if (socket_->bytesToWrite() > kMaxUnsent) {
        startDeadline(limits_.idleTimeout);  // the client reads, slowly
        return;
    }
    // Input that arrived while blocked was left unread, so it counts as a head already begun and
    // gets the header limit instead of the idle one.
    blockedOnWrite_ = false;
    headBegun_ = !buffer_.isEmpty() || socket_->bytesAvailable() > 0;
    startDeadline(headBegun_ ? limits_.headerTimeout : limits_.idleTimeout);
    scheduleProcess();
}

// Moves input from the socket into the buffer, no more than the step being
// parsed can use: the buffer never holds much beyond one head.
void Connection::pull()
{
    if (!socket_) return;
    // With maxHeaderBytes at 8192 and an empty buffer, room is 8192 + 65536 = 73728, and one call
    // takes at most 65536 of it.
    const qint64 room = limits_.maxHeaderBytes + kReadAhead - buffer_.size();
    if (room > 0 && socket_->bytesAvailable() > 0) buffer_ += socket_->read(std::min(room, kReadAhead));
}

void Connection::scheduleProcess()
{
    // Several calls before the next turn of the event loop collapse into one.
    if (processQueued_) return;
    processQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before process() runs, since that may need to queue a further turn itself.
            processQueued_ = false;
            process();
        },
        Qt::QueuedConnection);
}

void Connection::process()
{
    if (processing_) return;  // the loop below carries on after the answer
    processing_ = true;
    int handled = 0;
    while (socket_ && phase_ != Phase::waiting && phase_ != Phase::streaming && phase_ != Phase::closing) {
        // Checked only between requests: one whose head is already parsed is read to its end. Each
        // portion the client then takes restarts the idle limit in onBytesWritten().
        if (phase_ == Phase::head && socket_->bytesToWrite() > kMaxUnsent) {
            blockedOnWrite_ = true;
            startDeadline(limits_.idleTimeout);
            break;
        }
        if (handled >= kRequestsPerTurn) {
            scheduleProcess();
            break;
        }
        pull();
        const Step step = parse();
        if (step == Step::answered) {
            ++handled;
            continue;
        }
        // Either more input is needed, and readyRead brings the loop back, or the connection is
        // closing.
        if (step != Step::complete) break;
        ++handled;
        phase_ = Phase::waiting;
        deadline_.stop();
        // The request is moved into a local because an immediate respond() resets request_ while
        // the handler still holds a reference to this one.
        const Request request = std::exchange(request_, Request());
        emit requestReady(request);
        // The handler answered at once (the loop goes on), or it answers later
        // (respond() queues the next turn), or the connection is gone.
    }
    processing_ = false;
}

// Meaningful right after the head is parsed: a chunked body counts as following before its first
// size is known, while Content-Length: 0 does not.
bool Connection::bodyFollows() const { return phase_ == Phase::chunkSize || remaining_ > 0; }

// Takes the head from the buffer, fills request_ and sets the phase for what follows. False means
// an answer has already been written, either a refusal or the filter's; parse() tells from phase_
// whether the connection goes on.
bool Connection::parseHead(qsizetype end)
{
    const QList<QByteArray> lines = buffer_.left(end).split('\n');
    // The 4 covers the blank line's CR LF CR LF, so the buffer now starts with the body or the
    // next request.
    buffer_.remove(0, end + 4);
    const QList<QByteArray> start = lines.first().trimmed().split(' ');
    if (start.size() != 3 || !isToken(start.at(0)) || !start.at(1).startsWith('/') ||
        !start.at(2).startsWith("HTTP/1.")) {
        // "GET / HTTP/2.0" gets 505, while a line without exactly three parts or with another
        // protocol name gets 400.
        fail(start.size() == 3 && start.at(2).startsWith("HTTP/") && !start.at(2).startsWith("HTTP/1.") ? 505 : 400);
        return false;
    }
    request_ = Request();
    request_.method = start.at(0);
    request_.target = start.at(1);
    const qsizetype query = request_.target.indexOf('?');
    request_.path = query < 0 ? request_.target : request_.target.left(query);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon (-1), one with an empty name (0), and one with a space in
        // the name, as in "Host : x" or a folded continuation line.
        if (colon <= 0 || !isToken(line.left(colon))) {
            fail(400);
            return false;
        }
        request_.headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }
    const QByteArray connection = request_.header("connection").toLower();
    // HTTP/1.1 stays open unless told to close; other 1.x versions close unless asked to keep
    // alive.
    keepAlive_ = start.at(2) == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");

    const QByteArray transfer = request_.header("transfer-encoding").toLower();
    if (!transfer.isEmpty()) {
        // Chunked together with a Content-Length is refused because the two could disagree on
        // where the body ends. Any other coding gets 501.
        if (transfer != "chunked" || request_.hasHeader("content-length")) {
            fail(transfer == "chunked" ? 400 : 501);
            return false;
        }
        phase_ = Phase::chunkSize;
    } else if (request_.hasHeader("content-length")) {
        bool ok = false;
        const QByteArray text = request_.header("content-length");
        const qint64 length = text.toLongLong(&ok);
        // The digit check is needed on top of the conversion, which also takes a sign: "+5" would
        // convert to 5 but is refused. Repeated lengths are refused even when they agree.
        if (!ok || length < 0 || request_.headerCount("content-length") > 1 ||
            !std::all_of(text.cbegin(), text.cend(), ::isdigit)) {
            fail(400);
            return false;
        }
        if (length > limits_.maxBodyBytes) {
            fail(413);
            return false;
        }
        remaining_ = qsizetype(length);
        phase_ = Phase::body;
    } else {
        // A request without a body still passes through the body phase, where taking 0 bytes
        // completes it at once.
        remaining_ = 0;
        phase_ = Phase::body;
    }

    // Origin, host and token are judged on the head: a refused request's
    // body is never read.
    if (filter_) {
        if (std::optional<Response> answer = filter_(request_)) {
            // With the body unread, its bytes would be taken for the next request, so the
            // connection has to close. Without a body the answer goes through respond(), which may
            // keep it open.
            if (bodyFollows()) {
                writeResponse(*answer, true);
                return false;
            }
            phase_ = Phase::waiting;
            respond(*answer);
            return false;
        }
    }
    if (bodyFollows()) {
        // A body of a told length takes its room once: grown as it arrives,
        // a large one would be copied into fresh memory again and again.
        if (phase_ == Phase::body) request_.body.reserve(remaining_);
        // Started once for the whole body; arriving data does not extend it.
        startDeadline(limits_.bodyTimeout);
        // An empty buffer means none of the body has come with the head, so the client may be
        // waiting for this go-ahead.
        if (request_.header("expect").toLower() == "100-continue" && buffer_.isEmpty())
            socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    return true;
}

// Advances as far as the buffer allows. A break leaves only the switch, so the loop goes on with
// the phase just set; a return reports needMore for missing input, complete for a whole request,
// answered for one settled on its head, and stop when nothing further is to be parsed.
Connection::Step Connection::parse()
{
    for (;;) {
        switch (phase_) {
            case Phase::head: {
                const qsizetype end = buffer_.indexOf("\r\n\r\n");
                if (end < 0) {
                    if (buffer_.size() > limits_.maxHeaderBytes) {
                        fail(431);
                        return Step::stop;
                    }
                    return Step::needMore;
                }
                // The limit is tested again for a finished head, because the buffer may hold more
                // than maxHeaderBytes and so contain the whole of an overlong one.
                if (end > limits_.maxHeaderBytes) {
                    fail(431);
                    return Step::stop;
                }
                if (!parseHead(end)) {
                    // Refused or answered on its head; an answer kept the
                    // connection open for the next request.
                    return phase_ == Phase::head ? Step::answered : Step::stop;
                }
                break;
            }
            case Phase::body: {
                const qsizetype take = std::min(remaining_, buffer_.size());
                request_.body += buffer_.left(take);
                buffer_.remove(0, take);
                remaining_ -= take;
                if (remaining_ > 0) return Step::needMore;
                return Step::complete;
            }
            case Phase::chunkSize: {
                const qsizetype end = buffer_.indexOf("\r\n");
                if (end < 0) {
                    if (buffer_.size() > kMaxChunkLine) {
                        fail(400);
                        return Step::stop;
                    }
                    return Step::needMore;
                }
                QByteArray sizeText = buffer_.left(end);
                buffer_.remove(0, end + 2);
                // Chunk extensions are dropped: "1a;x=1" is cut to "1a", which read as hexadecimal
                // is 26.
                if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0) sizeText.truncate(semi);
                bool ok = false;
                const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    fail(400);
                    return Step::stop;
                }
                // Limits the sum of the chunks before the data is read. With 10 bytes allowed and
                // 7 gathered, a chunk of 4 exceeds the remaining 3. Subtracting avoids the
                // overflow that adding a huge size could cause.
                if (size > limits_.maxBodyBytes - request_.body.size()) {
                    fail(413);
                    return Step::stop;
                }
                remaining_ = qsizetype(size);
                phase_ = size == 0 ? Phase::chunkTrailer : Phase::chunkData;
                break;
            }
            case Phase::chunkData: {
                // Data is taken as it comes, but the closing CR LF only as a pair. For a chunk of
                // 5 with "hel" buffered, 3 bytes move and 2 remain; "lo" and a lone CR then bring
                // the remainder to 0 and leave the CR, and the next LF lets the code below finish
                // the chunk.
                if (buffer_.size() < remaining_ + 2) {
                    const qsizetype take = std::min(remaining_, buffer_.size());
                    request_.body += buffer_.left(take);
                    buffer_.remove(0, take);
                    remaining_ -= take;
                    return Step::needMore;
                }
                request_.body += buffer_.left(remaining_);
                if (buffer_.mid(remaining_, 2) != "\r\n") {
                    fail(400);
                    return Step::stop;
                }
                buffer_.remove(0, remaining_ + 2);
                remaining_ = 0;
                phase_ = Phase::chunkSize;
                break;
            }
            case Phase::chunkTrailer: {
                const qsizetype end = buffer_.indexOf("\r\n");
                if (end < 0) {
                    if (buffer_.size() > limits_.maxHeaderBytes) {
                        fail(431);
                        return Step::stop;
                    }
                    return Step::needMore;
                }
                buffer_.remove(0, end + 2);
                // An empty line ends the trailer and with it the request; trailer fields before it
                // are discarded one by one.
                if (end == 0) return Step::complete;
                break;
            }
            case Phase::waiting:
            case Phase::streaming:
            case Phase::closing: return Step::stop;
        }
    }
}

// Always closes, since after a malformed, oversized or unfinished request the start of the next
// one cannot be relied on.
void Connection::fail(int status)
{
    Response response;
    response.status = status;
    writeResponse(response, true);
}

void Connection::writeResponse(const Response& response, bool close)
{
    if (!socket_) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    // Sent even for an empty body, because on a connection kept open the client finds the end of
    // the answer by it.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (close) head += "Connection: close\r\n";
    head += "\r\n";
    socket_->write(head + response.body);
    if (close) closeAfterWrite();
}

// Sends FIN once the answer is out and reads on until the peer closes too (or
// a short while passed): closing with unread input would reset the
// connection and could destroy the answer before the client read it.
void Connection::closeAfterWrite()
{
    phase_ = Phase::closing;
    buffer_.clear();
    startDeadline(kLingerTime);
    if (!socket_) return;
    const auto shutDownWriting = [this] {
        // Qt's own buffer must be empty first: bytes not yet handed to the system could no longer
        // be sent after the shutdown. Reading stays possible, which disconnecting the socket would
        // not allow.
        if (socket_ && socket_->bytesToWrite() == 0) ::shutdown(int(socket_->socketDescriptor()), SHUT_WR);
    };
    connect(socket_, &QTcpSocket::bytesWritten, this, shutDownWriting);
    socket_->flush();
    // Covers the case where the flush sent everything; otherwise bytesWritten brings the shutdown
    // later.
    shutDownWriting();
    socket_->readAll();
}

// Leaves buffer_ alone, as it may already hold the next request of a client that sends several
// without waiting. Such input starts the header limit, an empty connection the idle one.
void Connection::beginWaitingForRequest()
{
    phase_ = Phase::head;
    request_ = Request();
    remaining_ = 0;
    waiting_.start();
    headBegun_ = !buffer_.isEmpty() || (socket_ && socket_->bytesAvailable() > 0);
    startDeadline(headBegun_ ? limits_.headerTimeout : limits_.idleTimeout);
}

void Connection::respond(const Response& response)
{
    // A second or late answer, for instance after the connection was aborted, is ignored.
    if (phase_ != Phase::waiting) return;
    writeResponse(response, !keepAlive_);
    if (!keepAlive_) return;
    beginWaitingForRequest();
    // Never parse the next request from inside an answer: the loop of
    // process() takes it when it is the caller, the event loop otherwise.
    if (!processing_) scheduleProcess();
}

// Gives null when no request is waiting or the socket is gone. The deadline was stopped before the
// request was handed out, so the stream may stay open without limit.
std::shared_ptr<McpEventStream> Connection::beginStream(const Response& head)
{
    if (phase_ != Phase::waiting || !socket_) return nullptr;
    phase_ = Phase::streaming;
    buffer_.clear();
    QByteArray text = "HTTP/1.1 " + QByteArray::number(head.status) + ' ' + reasonPhrase(head.status) + "\r\n";
    for (const auto& [name, value] : head.headers) text += name + ": " + value + "\r\n";
    // No Content-Length is sent: the stream has no known end, and closing the connection marks it.
    text += "Connection: close\r\n\r\n";
    socket_->write(text);
    socket_->readAll();
    return std::make_shared<SocketStream>(this, socket_);
}

}  // namespace mcp::http

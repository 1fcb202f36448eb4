#include "plugin/frame_channel.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace plugin {

namespace {

std::optional<Json> parsed(const QByteArray& text)
{
    try {
        return json::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QByteArray headOf(QByteArrayView text)
{
    return text.first(std::min(text.size(), FrameChannel::unreadableHead)).toByteArray();
}

}  // namespace

QThreadPool& resultThreads()
{
    // Two: a second large result does not wait for the first.
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(2);
        return threads;
    }();
    return *pool;
}

FrameChannel::FrameChannel(int fd, QObject* parent) : QObject(parent), fd_(fd)
{
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    readNotifier_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &FrameChannel::onReadable);
    writeNotifier_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Write, this);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &FrameChannel::onWritable);
}

FrameChannel::~FrameChannel() { close(); }

void FrameChannel::close()
{
    if (fd_ < 0) return;
    delete readNotifier_;
    delete writeNotifier_;
    readNotifier_ = writeNotifier_ = nullptr;
    ::close(fd_);
    fd_ = -1;
    ended_ = true;
    queue_.clear();
}

void FrameChannel::send(const Json& message) { sendText(json::dump(message)); }

void FrameChannel::sendText(const std::string& text)
{
    if (fd_ < 0) return;
    if (rereadAfterDelivery_) sentAt_.start();
    char head[4];
    qToBigEndian<quint32>(quint32(text.size()), head);
    if (out_.isEmpty()) {
        // Nothing waits before it: straight from the text to the socket,
        // keeping only what the socket does not take at once.
        iovec parts[2] = {{head, sizeof head}, {const_cast<char*>(text.data()), text.size()}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = 2;
        ssize_t sent = -1;
        do {
            sent = ::sendmsg(fd_, &message, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        const qsizetype whole = qsizetype(sizeof head + text.size());
        if (sent == whole) return;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;  // the peer is gone
        const qsizetype done = std::max<qsizetype>(0, sent);
        if (done < qsizetype(sizeof head)) out_.append(head + done, qsizetype(sizeof head) - done);
        const qsizetype textDone = std::max<qsizetype>(0, done - qsizetype(sizeof head));
        out_.append(text.data() + textDone, qsizetype(text.size()) - textDone);
        writeSome();
        return;
    }
    out_.reserve(out_.size() + qsizetype(sizeof head + text.size()));
    out_.append(head, sizeof head);
    out_.append(text.data(), qsizetype(text.size()));
    writeSome();
}

void FrameChannel::writeSome()
{
    while (fd_ >= 0 && !out_.isEmpty()) {
        const ssize_t n = ::send(fd_, out_.constData(), size_t(out_.size()), MSG_NOSIGNAL);
        if (n > 0) {
            out_.remove(0, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            writeNotifier_->setEnabled(true);
            return;
        }
        out_.clear();  // the peer is gone; what it did not take is lost
        return;
    }
    if (writeNotifier_) writeNotifier_->setEnabled(false);
}

void FrameChannel::onWritable() { writeSome(); }

bool FrameChannel::flush(int timeoutMs)
{
    while (fd_ >= 0 && !out_.isEmpty()) {
        writeSome();
        if (out_.isEmpty()) break;
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
    }
    return out_.isEmpty();
}

void FrameChannel::onReadable() { readAvailable(false); }

void FrameChannel::awaitAnswer()
{
    if (fd_ < 0) return;
    sentAt_.start();
    if (watchesLoop_) return;
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(thread())) {
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &FrameChannel::onAboutToBlock);
        watchesLoop_ = true;
    }
}

void FrameChannel::onAboutToBlock()
{
    // Nothing is awaited, or the peer was slow last time: sleep as usual.
    // What the socket would not take yet goes out once the loop wakes.
    if (fd_ < 0 || !sentAt_.isValid() || !peerQuick_ || !out_.isEmpty()) return;
    waitAwake();
}

void FrameChannel::noteArrival()
{
    if (!sentAt_.isValid()) return;
    peerQuick_ = sentAt_.nsecsElapsed() <= std::chrono::nanoseconds(quickAnswer).count();
    sentAt_.invalidate();  // one answer per message sent
}

bool FrameChannel::waitAwake()
{
    const auto open = [this] { return sentAt_.nsecsElapsed() < std::chrono::nanoseconds(quickAnswer).count(); };
    if (!open()) return false;
    if (waitsToSkip_ > 0) {
        --waitsToSkip_;
        return false;
    }
    while (open()) {
        char byte;
        // Data, the end of the stream or a failure: the reader handles each.
        if (::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            failedWaits_ = 0;
            return true;
        }
    }
    // Waited in vain. On a machine with no processor to spare, the peer,
    // woken onto this side's processor, may have been waiting for this very
    // wait to end: after each wait in vain twice as many are skipped.
    failedWaits_ = std::min(failedWaits_ + 1, maxSkipDoublings);
    waitsToSkip_ = (1 << failedWaits_) - 1;
    return false;
}

void FrameChannel::drain() { readAvailable(true); }

void FrameChannel::readAvailable(bool untilEmpty)
{
    char buffer[65536];
    int rereads = 0;
    qsizetype readThisTurn = 0;
    while (fd_ >= 0) {
        if (!untilEmpty && readThisTurn >= maxReadPerTurn) break;
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            noteArrival();
            readThisTurn += qsizetype(n);
            // A frame's room is taken whole once its length is known: grown
            // step by step, a large answer would be copied into fresh memory
            // again at each step. Memory taken is only touched as it fills.
            if (in_.size() >= 4) {
                const quint32 length = qFromBigEndian<quint32>(in_.constData());
                if (length <= maxFrame && in_.capacity() < qsizetype(4 + length)) in_.reserve(qsizetype(4 + length));
            }
            in_.append(buffer, qsizetype(n));
            // A read that did not fill the buffer took what the socket held;
            // the notifier tells of more, without one more read to learn
            // that nothing is left.
            if (!untilEmpty && size_t(n) < sizeof buffer) {
                if (!rereadAfterDelivery_ || ++rereads > maxRereads) break;
                deliver();
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Served, answered, and the peer's next message is not there
            // yet: a quick peer sends it in a moment.
            if (rereads > 0 && rereads <= maxRereads && peerQuick_ && sentAt_.isValid() && waitAwake()) continue;
            break;
        }
        // End of the stream or a failure: deliver what is complete, then end.
        deliver();
        end();
        return;
    }
    deliver();
}

void FrameChannel::deliver()
{
    // A handler may close the channel; stop at once then.
    while (fd_ >= 0 && in_.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(in_.constData());
        if (length > maxFrame) {
            end();
            return;
        }
        if (in_.size() < qsizetype(4 + length)) return;
        if (queue_.empty() && (!parseOffThread_ || qsizetype(length) < parseOffThreadFrom)) {
            // Nothing before it is still being parsed: parsed where it lies
            // and delivered at once.
            if (frameTaker_) {
                // Out of the buffer first: the taker may send, and so on.
                const QByteArray frame =
                    in_.size() == qsizetype(4 + length) ? std::exchange(in_, {}) : in_.first(qsizetype(4 + length));
                if (!in_.isEmpty()) in_.remove(0, qsizetype(4 + length));
                const QByteArrayView text = QByteArrayView(frame).sliced(4);
                if (!frameTaker_(text)) {
                    std::optional<Json> value = parsed(QByteArray::fromRawData(text.data(), text.size()));
                    handOn(value, text);
                }
                emit settled();
                continue;
            }
            const QByteArrayView text(in_.constData() + 4, qsizetype(length));
            std::optional<Json> value = parsed(QByteArray::fromRawData(text.data(), text.size()));
            const QByteArray head = value ? QByteArray() : headOf(text);
            in_.remove(0, qsizetype(4 + length));
            handOn(value, head);
            emit settled();
            continue;
        }
        QByteArray text;
        if (in_.size() == qsizetype(4 + length)) {
            // The frame is all the buffer holds: taken as it is, without a
            // copy of what may be many megabytes; dropping its head moves
            // no byte.
            text = std::exchange(in_, {});
            text.remove(0, 4);
        } else {
            text = in_.mid(4, qsizetype(length));
            in_.remove(0, qsizetype(4 + length));
        }
        auto frame = std::make_shared<Parsed>();
        queue_.push_back(frame);
        if (!parseOffThread_ || text.size() < parseOffThreadFrom) {
            frame->value = parsed(text);
            if (!frame->value) frame->head = headOf(text);
            frame->done = true;
            flushQueue();
            continue;
        }
        // A large result would hold the main loop for as long as it takes
        // to parse; it is parsed aside and delivered in its turn.
        const QPointer<FrameChannel> channel(this);
        resultThreads().start([channel, frame, text = std::move(text)] {
            std::optional<Json> value = parsed(text);
            QByteArray head = value ? QByteArray() : headOf(text);
            QMetaObject::invokeMethod(
                qApp,
                [channel, frame, value = std::move(value), head = std::move(head)]() mutable {
                    frame->value = std::move(value);
                    frame->head = std::move(head);
                    frame->done = true;
                    if (channel) channel->flushQueue();
                },
                Qt::QueuedConnection);
        });
    }
}

void FrameChannel::flushQueue()
{
    while (fd_ >= 0 && !queue_.empty() && queue_.front()->done) {
        const std::shared_ptr<Parsed> frame = queue_.front();
        queue_.pop_front();
        handOn(frame->value, frame->head);
    }
    if (queue_.empty()) emit settled();
}

void FrameChannel::handOn(std::optional<Json>& value, QByteArrayView text)
{
    if (value)
        emit message(*value);
    else
        emit unreadable(headOf(text));
}

void FrameChannel::end()
{
    if (ended_) return;
    close();
    emit ended();
}

std::optional<Json> FrameChannel::readOne(int fd)
{
    const auto readExactly = [fd](char* into, size_t size) {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd, into + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p{fd, POLLIN, 0};
                ::poll(&p, 1, -1);
                continue;
            }
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    };
    char head[4];
    if (!readExactly(head, 4)) return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(head);
    if (length > maxFrame) return std::nullopt;
    QByteArray text(qsizetype(length), Qt::Uninitialized);
    if (!readExactly(text.data(), length)) return std::nullopt;
    try {
        return json::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace plugin

#include "plugin/frame_channel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plugin {

namespace {

QByteArray frameOf(const std::string& text)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(text.size()), frame.data());
    frame.append(text.data(), qsizetype(text.size()));
    return frame;
}

std::optional<Json> parsed(const QByteArray& text)
{
    try {
        return json::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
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
    out_.append(frameOf(text));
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

void FrameChannel::onReadable() { drain(); }

void FrameChannel::drain()
{
    char buffer[65536];
    while (fd_ >= 0) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            in_.append(buffer, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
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
        QByteArray text = in_.mid(4, qsizetype(length));
        in_.remove(0, qsizetype(4 + length));
        auto frame = std::make_shared<Parsed>();
        queue_.push_back(frame);
        if (!parseOffThread_ || text.size() < parseOffThreadFrom) {
            frame->value = parsed(text);
            frame->done = true;
            flushQueue();
            continue;
        }
        // A large result would hold the main loop for as long as it takes
        // to parse; it is parsed aside and delivered in its turn.
        const QPointer<FrameChannel> channel(this);
        resultThreads().start([channel, frame, text = std::move(text)] {
            std::optional<Json> value = parsed(text);
            QMetaObject::invokeMethod(
                qApp,
                [channel, frame, value = std::move(value)]() mutable {
                    frame->value = std::move(value);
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
        // Not JSON: ignored like an unknown message.
        if (frame->value) emit message(*frame->value);
    }
    if (queue_.empty()) emit settled();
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

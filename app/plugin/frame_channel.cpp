#include "plugin/frame_channel.h"

#include <QSocketNotifier>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plugin {

namespace {

QByteArray frameOf(const Json& message)
{
    const std::string text = json::dump(message);
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(text.size()), frame.data());
    frame.append(text.data(), qsizetype(text.size()));
    return frame;
}

}  // namespace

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
}

void FrameChannel::send(const Json& message)
{
    if (fd_ < 0) return;
    out_.append(frameOf(message));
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
        const QByteArray text = in_.mid(4, qsizetype(length));
        in_.remove(0, qsizetype(4 + length));
        Json value;
        try {
            value = json::parse(text);
        } catch (const std::exception&) {
            continue;  // not JSON: ignored like an unknown message
        }
        emit message(value);
    }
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

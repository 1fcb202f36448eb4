/*
 * Parks accepted descriptors in an epoll set until the client sends something, then gives them
 * away through ready(), or closes them once their deadline passes. The waiting_ list mirrors the
 * set in order of arrival, and a single-shot timer runs for its first entry. Code that changes the
 * list therefore re-arms or stops that timer afterwards.
 */
#include "mcp/http_waiting_room.h"

#include <QDebug>
#include <QSocketNotifier>
#include <sys/epoll.h>
#include <unistd.h>

namespace mcp::http {

namespace {

constexpr int kEventsPerRead = 64;

}  // namespace

WaitingRoom::WaitingRoom(std::chrono::milliseconds deadline, QObject* parent)
    : QObject(parent), epoll_(::epoll_create1(EPOLL_CLOEXEC)), deadline_(deadline)
{
    clock_.start();
    expiry_.setSingleShot(true);
    connect(&expiry_, &QTimer::timeout, this, &WaitingRoom::onDeadline);
    if (epoll_ < 0) {
        qWarning().noquote() << QStringLiteral("mcp: no epoll set for waiting connections; they are taken at once");
        return;
    }
    // An epoll descriptor is itself readable while one of its members has an event pending, so
    // this one notifier covers the whole set.
    notifier_ = new QSocketNotifier(epoll_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WaitingRoom::onActivated);
}

WaitingRoom::~WaitingRoom()
{
    clear();
    // The notifier is a child and outlives this body, so it is switched off before the descriptor
    // it watches is closed.
    if (notifier_) notifier_->setEnabled(false);
    if (epoll_ >= 0) ::close(epoll_);
}

void WaitingRoom::add(qintptr descriptor)
{
    const int fd = int(descriptor);
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = fd;
    if (epoll_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
        // Without the set, the connection is handed over as it is.
        emit ready(descriptor);
        return;
    }
    waiting_.append({fd, clock_.elapsed()});
    armDeadline();
}

// Takes the descriptor out of the set and the list but leaves it open: the caller must then close
// it or hand it over.
void WaitingRoom::forget(int descriptor)
{
    if (epoll_ >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, descriptor, nullptr);
    waiting_.removeIf([descriptor](const Entry& e) { return e.descriptor == descriptor; });
}

bool WaitingRoom::dropOldest()
{
    if (waiting_.isEmpty()) return false;
    const int fd = waiting_.first().descriptor;
    forget(fd);
    ::close(fd);
    armDeadline();
    return true;
}

void WaitingRoom::clear()
{
    expiry_.stop();
    for (const Entry& entry : std::as_const(waiting_)) {
        if (epoll_ >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, entry.descriptor, nullptr);
        ::close(entry.descriptor);
    }
    waiting_.clear();
}

void WaitingRoom::onActivated()
{
    epoll_event events[kEventsPerRead];
    int got = 0;
    do {
        got = ::epoll_wait(epoll_, events, kEventsPerRead, 0);
        for (int i = 0; i < got; ++i) {
            const int fd = events[i].data.fd;
            // Forgotten before ready() is emitted, so the receiver gets a descriptor that the set
            // no longer watches and count() no longer includes.
            forget(fd);
            // A client that reset the connection has nothing to hand over.
            if (events[i].events & EPOLLIN)
                emit ready(fd);
            else
                ::close(fd);
        }
    } while (got == kEventsPerRead);
    armDeadline();
}

void WaitingRoom::onDeadline()
{
    const qint64 now = clock_.elapsed();
    while (!waiting_.isEmpty() && now - waiting_.first().since >= deadline_.count()) {
        const int fd = waiting_.first().descriptor;
        forget(fd);
        ::close(fd);
    }
    armDeadline();
}

void WaitingRoom::armDeadline()
{
    if (waiting_.isEmpty()) {
        expiry_.stop();
        return;
    }
    // With a deadline of 10000 ms, an entry added at 2000 and a clock at 5000, 7000 ms are left.
    // An entry already overdue gives 0, so it is closed from the event loop.
    const qint64 left = waiting_.first().since + deadline_.count() - clock_.elapsed();
    expiry_.start(int(std::max<qint64>(0, left)));
}

}  // namespace mcp::http

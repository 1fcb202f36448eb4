#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <chrono>

class QSocketNotifier;

namespace mcp::http {

// Accepted connections that have not sent a byte yet, kept as bare
// descriptors in one epoll set: the event loop watches a single descriptor
// for all of them, so connections opened and left idle cost the other
// clients nothing on each turn of the loop. A connection whose client has
// sent nothing within the deadline is closed.
class WaitingRoom : public QObject {
    Q_OBJECT

public:
    explicit WaitingRoom(std::chrono::milliseconds deadline, QObject* parent = nullptr);
    ~WaitingRoom() override;

    // Takes the descriptor over; it is closed at once when the set cannot take it.
    void add(qintptr descriptor);
    int count() const { return int(waiting_.size()); }
    // Closes the connection that has waited longest; false when none waits.
    bool dropOldest();
    // Closes every waiting connection.
    void clear();

signals:
    // The client sent something or closed its side: the descriptor is handed
    // over and no longer belongs to the room.
    void ready(qintptr descriptor);

private:
    struct Entry {
        int descriptor;
        qint64 since;  // clock_ milliseconds
    };

    void onActivated();
    void onDeadline();
    void armDeadline();
    void forget(int descriptor);

    int epoll_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::chrono::milliseconds deadline_;
    // In the order of arrival, so the first is always the next to expire.
    QList<Entry> waiting_;
    QTimer expiry_;
    QElapsedTimer clock_;
};

}  // namespace mcp::http

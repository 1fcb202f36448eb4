#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <coroutine>
#include <unordered_map>

namespace async {

// Timed waits of an object that end with it. A coroutine parked in a plain
// timer when its object goes away is never resumed again, so its frame (and
// what the frame holds) is never freed; one that waits through the object's
// Delays is resumed by endAll() (or the destructor) and then ends on its
// lifetime::Guard like after any other wait. Main thread only.
class Delays : public QObject {
public:
    Delays() = default;
    ~Delays() override;

    // Ends after `delay`, or at once when endAll() comes first. After
    // endAll() every wait ends at once.
    QCoro::Task<void> sleepFor(std::chrono::milliseconds delay);

    // Resumes every waiting coroutine now (the owner's shut-down calls it
    // once the coroutines' guards read false).
    void endAll();

    int waiting() const { return int(waiting_.size()); }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    class Awaiter;

    bool ended_ = false;
    // By the id of each wait's timer.
    std::unordered_map<int, std::coroutine_handle<>> waiting_;
};

}  // namespace async

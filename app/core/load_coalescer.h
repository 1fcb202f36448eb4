#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "core/shared_result.h"

namespace async {

// Work of which one run is under way at a time, such as a scan: a request
// while a run is under way waits for one more run that starts after it, and
// every request made meanwhile shares that one. Runs follow each other until
// none is asked for; each run's failure reaches the requests of that run.
// Runs end with the coalescer (their owner holds it as a member): the requests
// waiting for a run that has not started get lifetime::Ended. Main thread
// only.
class LoadCoalescer : public QObject {
public:
    using Run = std::function<QCoro::Task<void>()>;
    // Called with true when a run starts while none was under way (before the
    // run's first wait), with false after the last run, before its requests
    // resume.
    using Busy = std::function<void(bool busy)>;

    // `logPrefix` heads the warning of a failure nobody receives.
    LoadCoalescer(QString logPrefix, Run run, Busy busy = {});
    ~LoadCoalescer() override;

    // Waits for the next run to end: the one that starts at once when none is
    // under way, else the one after the running one.
    QCoro::Task<void> request();
    bool busy() const { return running_; }

private:
    QCoro::Task<void> runAll();

    QString logPrefix_;
    Run run_;
    Busy busy_;
    bool running_ = false;
    // The run requested while one is under way; every request shares it.
    std::shared_ptr<cache::SharedDone> next_;
};

}  // namespace async

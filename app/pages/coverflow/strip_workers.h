#pragma once

// Work cut in strips, done by the calling thread together with a few worker
// threads: each takes the next strip not yet taken until none is left. The
// caller never waits for a worker to start (on a busy machine it may start
// late and then find nothing left), only for strips already taken to end.

#include <QThreadPool>
#include <functional>

namespace coverflow {

class StripWorkers {
public:
    explicit StripWorkers(int helpers);
    ~StripWorkers();
    StripWorkers(const StripWorkers&) = delete;
    StripWorkers& operator=(const StripWorkers&) = delete;

    // Runs work(0) .. work(count - 1), each once, and returns when all have run.
    void run(int count, const std::function<void(int strip)>& work);

private:
    int helpers_;
    QThreadPool pool_;
};

}  // namespace coverflow

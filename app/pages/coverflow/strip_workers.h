#pragma once

// Work cut in strips, done by the calling thread together with a few worker
// threads: each takes the next strip not yet taken until none is left. The
// caller never waits for a worker to start (on a busy machine it may start
// late and then find nothing left), only for strips already taken to end.
// The workers are woken all at once: were they started one by one, a caller
// put aside by the first worker it woke would leave the others asleep while
// that one worker did every strip.
//
// Work done beside the frames on other threads (making pictures) steps aside
// while strips run: a thread that kept its processor for its whole time slice
// would hold up a strip, and with it the frame, for that long.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace coverflow {

class StripWorkers {
public:
    explicit StripWorkers(int helpers);
    ~StripWorkers();
    StripWorkers(const StripWorkers&) = delete;
    StripWorkers& operator=(const StripWorkers&) = delete;

    // Device rows per strip of runRows: enough that a strip's set-up is
    // small beside its pixels, few enough that the strips share out evenly.
    static constexpr int kStripRows = 48;

    // Runs work(0) .. work(count - 1), each once, and returns when all have run.
    void run(int count, const std::function<void(int strip)>& work);
    // Runs rows(first, last) once for each strip of kStripRows rows from
    // `top` to `bottom` (inclusive), and returns when all have run.
    void runRows(int top, int bottom, const std::function<void(int first, int last)>& rows);

    struct Run;

private:
    void helperLoop();
    std::shared_ptr<Run> currentRun();

    // Bumped for every run and for the end; the helpers sleep on it.
    std::atomic<unsigned> generation_{0};
    std::atomic<bool> ending_{false};
    std::mutex runLock_;
    std::shared_ptr<Run> run_;
    std::vector<std::thread> helpers_;
};

// Called between pieces of work done beside the frames, never from a strip:
// returns at once, or, while strips run anywhere, once they have ended.
void waitWhileStripsRun();

}  // namespace coverflow

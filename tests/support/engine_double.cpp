/*
 * Logs engine requests as text and plays nothing. open() and seek() log first and then pass their
 * gates, so a test can see a request that has not completed yet.
 */
#include "support/engine_double.h"

#include "music/player_error.h"

QCoro::Task<void> EngineDouble::open(AudioStream stream, bool play, std::optional<Duration> start)
{
    calls << QStringLiteral("open ") + stream.url;
    opens << Open{stream, play, start};
    // With opens 1 and 2 both waiting, opened_ is 2 when they resume, so only 2 reports a load,
    // unless loadAndEnd() already reported it.
    const int serial = ++opened_;
    co_await openGate.pass();
    if (!openFailure.isEmpty()) throw PlayerError(openFailure);
    // Only the latest open loads; an earlier one was replaced.
    if (serial == opened_ && loadedEarly_ != serial && onLoaded) onLoaded();
}

QCoro::Task<void> EngineDouble::play()
{
    calls << QStringLiteral("play");
    co_return;
}

QCoro::Task<void> EngineDouble::pause()
{
    calls << QStringLiteral("pause");
    co_return;
}

QCoro::Task<void> EngineDouble::stop()
{
    calls << QStringLiteral("stop");
    co_return;
}

QCoro::Task<void> EngineDouble::seek(Duration position)
{
    calls << QStringLiteral("seek %1").arg(std::chrono::duration_cast<std::chrono::milliseconds>(position).count());
    co_await seekGate.pass();
}

QCoro::Task<void> EngineDouble::setVolume(double level)
{
    calls << QStringLiteral("volume %1").arg(level);
    co_return;
}

QCoro::Task<void> EngineDouble::dispose()
{
    calls << QStringLiteral("dispose");
    co_return;
}

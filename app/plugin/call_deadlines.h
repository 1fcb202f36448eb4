#pragma once

#include <QBasicTimer>
#include <QObject>
#include <algorithm>
#include <chrono>

namespace plugin {

// Sets `timer` for the earliest deadline among the calls waiting (a map whose
// values have a `deadline`), or stops it when none waits; `armedFor` learns
// which deadline that is. The time is rounded up: a timer that fires before
// the deadline only sets itself again.
template <class Calls>
void armForEarliest(const Calls& calls, QBasicTimer& timer, std::chrono::steady_clock::time_point& armedFor,
                    QObject* receiver)
{
    const auto earliest = std::min_element(calls.cbegin(), calls.cend(), [](const auto& a, const auto& b) {
        return a.second.deadline < b.second.deadline;
    });
    if (earliest == calls.cend()) return timer.stop();
    armedFor = earliest->second.deadline;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(armedFor - std::chrono::steady_clock::now());
    timer.start(int(std::max<qint64>(0, left.count())), Qt::CoarseTimer, receiver);
}

}  // namespace plugin

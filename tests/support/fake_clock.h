#pragma once

#include <QDateTime>
#include <chrono>

#include "cache/cache_files.h"

// A clock the test moves by hand. fn() reads it live, so moving it later
// moves every store that was given the function.
struct FakeClock {
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000LL, Qt::UTC);

    FakeClock() = default;
    explicit FakeClock(QDateTime start) : now(std::move(start)) {}

    cache::Clock fn()
    {
        return [this] { return now; };
    }
    void advance(std::chrono::milliseconds by) { now = now.addMSecs(by.count()); }
};

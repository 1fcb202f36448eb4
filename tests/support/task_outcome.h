#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

#include "core/errors.h"

// What became of a task a test started without waiting for it: whether it
// ended, and the text of its error when it failed.
struct TaskOutcome {
    bool done = false;
    QString error;
};

inline QCoro::Task<void> watchTask(QCoro::Task<void> task, std::shared_ptr<TaskOutcome> outcome)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        outcome->error = errorText(error);
        if (outcome->error.isEmpty()) outcome->error = QStringLiteral("(failed without text)");
    }
    outcome->done = true;
}

// Starts the task and hands back what will become of it.
inline std::shared_ptr<TaskOutcome> startWatched(QCoro::Task<void>&& task)
{
    auto outcome = std::make_shared<TaskOutcome>();
    watchTask(std::move(task), outcome);
    return outcome;
}

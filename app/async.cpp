/*
 * Lets a coroutine run on with nobody awaiting it; whatever exception ends it becomes a warning in
 * the log behind the caller's prefix.
 */
#include "async.h"

#include <QDebug>

#include "errors.h"

namespace async {

namespace {

QCoro::Task<void> guarded(QCoro::Task<void> task, QString prefix)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        qWarning().noquote() << prefix + errorText(error);
    } catch (...) {
        qWarning().noquote() << prefix + QStringLiteral("unknown error");
    }
}

}  // namespace

void start(QCoro::Task<void>&& task, QString prefix)
{
    guarded(std::move(task), std::move(prefix));
}

}  // namespace async

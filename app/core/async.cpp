#include "core/async.h"

#include <QDebug>

#include "core/errors.h"
#include "core/lifetime.h"

namespace async {

namespace {

QCoro::Task<void> guarded(QCoro::Task<void> task, QString prefix)
{
    try {
        co_await std::move(task);
    } catch (const lifetime::Ended&) {
        // Its owner is gone: an ending, not a failure.
    } catch (...) {
        qWarning().noquote() << prefix + errorText(std::current_exception());
    }
}

}  // namespace

void start(QCoro::Task<void>&& task, QString prefix) { guarded(std::move(task), std::move(prefix)); }

}  // namespace async

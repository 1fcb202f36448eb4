#include "core/async.h"

#include <QDebug>

#include "core/errors.h"

namespace async {

namespace {

QCoro::Task<void> guarded(QCoro::Task<void> task, QString prefix)
{
    try {
        co_await std::move(task);
    } catch (...) {
        qWarning().noquote() << prefix + errorText(std::current_exception());
    }
}

}  // namespace

void start(QCoro::Task<void>&& task, QString prefix) { guarded(std::move(task), std::move(prefix)); }

}  // namespace async

#pragma once

#include <QCoroTask>
#include <QString>

namespace async {

// Runs a task without waiting for it. Whatever it throws becomes one warning
// line: the area prefix ("audio cache: ", "prefs: " ...) and the error text;
// lifetime::Ended (its owner is gone) ends it without one.
void start(QCoro::Task<void>&& task, QString prefix);

}  // namespace async

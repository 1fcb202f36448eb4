#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>

// Work that must end before the program does, such as closing the plug-in
// workers: the state starts it when it shuts down, and the program's main
// function lets the event loop run until it has ended (bounded) before the
// application object goes away. Main thread only.
namespace shutdown_work {

// Runs the task without waiting for it and counts it until it ends; what it
// throws becomes one warning line with the area prefix (lifetime::Ended none).
void hold(QCoro::Task<void>&& task, QString prefix);

// Held tasks that have not ended yet.
int pending();

// Runs the event loop until no held task is left or the bound has passed.
// True when every held task has ended.
bool drain(std::chrono::milliseconds bound);

}  // namespace shutdown_work

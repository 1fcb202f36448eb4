#pragma once

#include <mutex>

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QThread>

#include "core/step_probe.h"

// Records the steps the program announces, with the thread each ran on, from
// construction until stop() or destruction. The probe holds one hook, so one
// recorder at a time.
class StepRecorder {
public:
    StepRecorder()
    {
        const std::lock_guard lock(mutex());
        steps().clear();
        probe::setStepHook(&record);
    }
    ~StepRecorder() { stop(); }
    StepRecorder(const StepRecorder&) = delete;
    StepRecorder& operator=(const StepRecorder&) = delete;

    void stop() { probe::setStepHook(nullptr); }

    // How often each step ran; the steps that ran on the main thread are
    // named in mainThreadSteps.
    QMap<QByteArray, int> counts(QList<QByteArray>* mainThreadSteps = nullptr) const
    {
        const std::lock_guard lock(mutex());
        QMap<QByteArray, int> out;
        for (const auto& [step, thread] : std::as_const(steps())) {
            ++out[step];
            if (mainThreadSteps && thread == QCoreApplication::instance()->thread()) mainThreadSteps->append(step);
        }
        return out;
    }

private:
    static void record(const char* step)
    {
        const std::lock_guard lock(mutex());
        steps().append({QByteArray(step), QThread::currentThread()});
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QList<std::pair<QByteArray, QThread*>>& steps()
    {
        static QList<std::pair<QByteArray, QThread*>> all;
        return all;
    }
};

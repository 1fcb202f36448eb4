#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

// Holds coroutines of a test double until the test lets them through.
class Gate : public QObject {
    Q_OBJECT

public:
    // While closed, pass() waits for open() or release().
    bool closed = false;
    int waiting() const { return waiting_; }

    QCoro::Task<void> pass()
    {
        if (!closed) co_return;
        ++waiting_;
        co_await qCoro(this, &Gate::released);
        --waiting_;
    }
    // Lets the waiting ones through; the gate stays as it was.
    void release() { emit released(); }
    void open()
    {
        closed = false;
        emit released();
    }

signals:
    void released();

private:
    int waiting_ = 0;
};

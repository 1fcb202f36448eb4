#pragma once

// A single-shot wait measured on the animation clock (motion::clock()), so a
// test steps it with the same manual clock as the animations. On the real
// clock it is a plain QTimer; on a manual clock it fires once the clock was
// advanced to its due time. A wait of 0 ms fires on the next turn of the
// event loop either way.

#include <QObject>
#include <QTimer>

namespace motion {

class ClockTimer : public QObject {
    Q_OBJECT

public:
    explicit ClockTimer(QObject* parent = nullptr);

    // Starts the wait anew.
    void start(qint64 ms);
    void stop();
    bool isActive() const;

signals:
    void timeout();

private:
    void check();

    QTimer timer_;
    qint64 due_ = 0;
    QMetaObject::Connection manual_;
};

}  // namespace motion

#pragma once

// The full-window layer of the now-playing page: it slides the page up from
// the bottom when the state's now-playing flag turns on (560 ms along a
// spring) and down when it turns off (420 ms, accelerating), reversing from
// where it stands when the flag changes mid-way. While closed it holds no
// page and lets the pointer through. Escape closes it while the page has the
// keyboard.

#include <QPointer>
#include <QWidget>

#include "ui/motion.h"

class AppState;
class StateBinding;

class NowPlayingHost : public QWidget {
    Q_OBJECT

public:
    explicit NowPlayingHost(AppState& app, QWidget* parent = nullptr);
    ~NowPlayingHost() override;

    // The controller's value: 0 closed, 1 open.
    double value() const { return value_; }
    // Running forward (+1), in reverse (-1) or at rest (0).
    int direction() const { return direction_; }
    // The curved value that places the page.
    double curved() const;
    QWidget* page() const { return page_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void run(int direction);
    void frame(qint64 now);
    void stop();
    void apply();

    AppState& app_;
    StateBinding* binding_;
    QPointer<QWidget> page_;
    QPointer<motion::Ticker> ticker_;
    double value_ = 0;
    int direction_ = 0;
    // The last way it ran: the curve of the value at rest follows it.
    bool reversing_ = false;
    qint64 lastMs_ = 0;
    int listenId_ = 0;
};

#pragma once

// The loading spinner: it stays invisible for a short delay, so a load that
// ends sooner shows nothing, then fades in and turns (theme::spinner).

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "ui/motion.h"

class Spinner : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDelayMs = 150;
    static constexpr double kStroke = 2.5;

    explicit Spinner(double size = 24, int delayMs = kDelayMs, QWidget* parent = nullptr);
    ~Spinner() override;

    double spinnerSize() const { return size_; }
    // Whether the delay has passed (the spinner is drawn from then on).
    bool shown() const { return shown_; }
    double opacity() const { return opacity_.value(); }
    // The rotation in degrees at the animation clock's time.
    double angle() const;
    bool turning() const { return turnId_ != 0; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startTurning();
    void stopTurning();
    const QPixmap& arc();

    double size_;
    QTimer show_;
    bool shown_ = false;
    motion::AnimatedValue<double> opacity_;
    QPointer<motion::Ticker> ticker_;
    int turnId_ = 0;
    QPixmap arc_;
};

#pragma once

// The title of a library scan in progress: the text without its trailing
// ellipsis, large, followed by three dots that appear one after another and
// fade out together, over and over.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/theme.h"

namespace motion {
class Ticker;
}

namespace library {

class ScanningTitle : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSize = 30;
    static constexpr int kWeight = 900;
    static constexpr int kDots = 3;

    explicit ScanningTitle(QString text, QWidget* parent = nullptr);
    ~ScanningTitle() override;

    // The text without a trailing run of "…" and ".".
    static QString trimmed(const QString& text);
    // The opacity of dot k (0..2) at the controller's value t (0..1).
    static double dotOpacity(int k, double t);

    const QString& text() const { return text_; }
    const QString& shownText() const { return shown_; }
    // The controller's value now: the share of the current 1200 ms round.
    double phase() const;
    bool running() const { return listenId_ != 0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void stop();

    QString text_;
    QString shown_;
    theme::TextStyle style_;
    qint64 startMs_;
    QPointer<motion::Ticker> ticker_;
    int listenId_ = 0;
};

}  // namespace library

#pragma once

// The year scrubber at the right edge of the songs list: its cursor tick
// follows the list's scroll fraction, hovering shows what lies under the
// pointer, and a click or a vertical drag seeks there. Its pointer and hover
// label reach out to the left of its box; they are drawn by a companion
// layer beside it that lets the pointer through to the list beneath.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "pages/library/vticks.h"
#include "ui/motion.h"

namespace library {

class YearScrubber : public QWidget {
    Q_OBJECT

public:
    // How far the pointer and the hover label reach left of the box.
    static constexpr int kOverhang = 160;

    using Seek = std::function<void(double fraction)>;
    using Label = std::function<QString(double fraction)>;

    YearScrubber(double fraction, QStringList years, Seek onSeek, Label label, QWidget* parent = nullptr);
    ~YearScrubber() override;

    void setFraction(double fraction);
    void setYears(QStringList years);
    double fraction() const { return fraction_; }

    // The scroll fraction of a y in the box: clamp((y / 9.786 - 3) / 52, 0, 1).
    static double _frac(double y);
    // The cursor tick of a fraction: near(fraction × 52 + 3).
    static int cursorTickOf(double fraction);
    int hoverTick() const;
    QString hoverLabel() const;
    VTicks painter() const;
    const motion::AnimatedValue<double>& hoverOpacity() const { return hover_; }
    // The layer left of the box (for tests and for the owner's stacking).
    QWidget* overhang() const { return overhang_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setHoverY(std::optional<double> y);
    void seek(double y);
    void placeOverhang();
    void refreshLayers();

    double fraction_;
    QStringList years_;
    Seek onSeek_;
    Label label_;
    std::optional<double> hoverY_;
    double lastHoverY_ = 0;
    bool dragging_ = false;
    motion::AnimatedValue<double> hover_;
    QPointer<QWidget> overhang_;
};

}  // namespace library

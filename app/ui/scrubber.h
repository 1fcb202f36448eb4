#pragma once

// The pointer logic of the position bars: hovering shows a fraction, a press
// with the primary button starts a drag that scrubs (moves the shown
// position) on every move, clamped to the bar even outside it, and seeks
// once when the drag ends by release or cancel.

#include <QWidget>
#include <functional>
#include <optional>

class Scrubber : public QWidget {
    Q_OBJECT

public:
    // Draws the bar for the hovered fraction (none when the pointer is away)
    // and whether a drag runs.
    using Builder =
        std::function<void(QPainter& painter, const QRectF& rect, std::optional<double> hover, bool dragging)>;

    Scrubber(Builder builder, std::function<void(double)> onScrub, std::function<void(double)> onSeek,
             QWidget* parent = nullptr);
    // The private move(double) below must not hide QWidget's.
    using QWidget::move;

    std::optional<double> hover() const { return hover_; }
    bool dragging() const { return dragging_; }
    // The fraction of the last drag move.
    double last() const { return last_; }

    // The pointer was taken away mid-drag: the drag ends and seeks to the
    // last scrubbed fraction. Hiding the bar or losing the mouse grab does it too.
    void cancel();

    // The fraction of a position in the bar, clamped to 0..1.
    double fractionAt(double x) const;

signals:
    // hover or dragging changed.
    void statesChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHover(std::optional<double> hover);
    void setDragging(bool dragging);
    void move(double x);
    void end();

    Builder builder_;
    std::function<void(double)> onScrub_;
    std::function<void(double)> onSeek_;
    std::optional<double> hover_;
    bool dragging_ = false;
    double last_ = 0;
};

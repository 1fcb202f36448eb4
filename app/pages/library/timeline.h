#pragma once

// The album timeline under the album shelf: a ruler of ticks with the current
// album under its pointer and the years written beneath. Hovering shows the
// album under the pointer; a click picks the album nearest to it. The ruler
// keeps 40 px free on either side of the width it is given.

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

#include "pages/library/ticks_painter.h"
#include "ui/motion.h"

namespace library {

class Timeline : public QWidget {
    Q_OBJECT

public:
    static constexpr int kInset = 40;

    using Pick = std::function<void(int index)>;
    using Label = std::function<QString(int index)>;

    // One position per album in display order (0, 1, 2 …), the largest
    // position (the smallest is 0), the current album and the tick labels.
    Timeline(QList<double> positions, double maximum, int current, Pick onPick, Label label, QList<TimelineTick> ticks,
             QWidget* parent = nullptr);

    // New positions, current album or ticks: the pointer glides to the
    // current album's place.
    void setAlbums(QList<double> positions, double maximum, int current, QList<TimelineTick> ticks);

    // Each album's place along the ruler, in display order.
    const QList<double>& positions() const { return positions_; }

    // Draws at a scale: every length (the insets, the ruler, its height) is
    // multiplied by it, and the pointer's px divided.
    void setScale(double scale);
    double scale() const { return scale_; }

    // The index whose position is nearest to x (the first on a tie); -1 when
    // there are none.
    static int nearest(const QList<double>& positions, double x);

    // The ruler's width, its px per position, and the position under an x of
    // the ruler.
    double rulerWidth() const;
    double unit() const;
    double positionAt(double x) const;
    // The hovered grid tick and the label shown over it ("" while faded out).
    int hoverTick() const;
    QString hoverLabel() const;
    // The painter as it draws now.
    TicksPainter painter() const;
    const motion::AnimatedValue<double>& cursor() const { return cursor_; }
    const motion::AnimatedValue<double>& hoverOpacity() const { return hover_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double currentPosition() const;
    void setHoverX(std::optional<double> x);
    // The tick labels, drawn once per ticks, width, scale and ratio: the
    // ruler repaints on every step of its pointer.
    void paintLabels(QPainter& painter, const TicksPainter& ticks, double width);
    // The ticks at rest, copied in runs from one picture of them all.
    void paintRestingTicks(QPainter& painter, const TicksPainter& ticks, double width);

    double scale_ = 1;
    QList<double> positions_;
    double maximum_;
    int current_;
    Pick onPick_;
    Label label_;
    QList<TimelineTick> ticks_;
    std::optional<double> hoverX_;
    double lastHoverX_ = 0;
    bool pressed_ = false;
    // In album positions, so a new width needs no animation.
    motion::AnimatedValue<double> cursor_;
    motion::AnimatedValue<double> hover_;

    struct LabelsKey {
        QList<TimelineTick> ticks;
        double maximum = 0;
        double width = 0;
        double scale = 0;
        double ratio = 0;
        QColor color;
        QFont strong;
        QFont weak;
        bool operator==(const LabelsKey&) const = default;
    };
    LabelsKey labelsKey_;
    QImage labels_;
    struct RestKey {
        double width = 0;
        double scale = 0;
        double ratio = 0;
        QColor color;
        bool operator==(const RestKey&) const = default;
    };
    RestKey restKey_;
    QPixmap rest_;
};

}  // namespace library

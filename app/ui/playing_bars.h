#pragma once

// The equaliser of the current track: five bars that swing while playing and
// ease down to a resting level when playback stops, frozen in their last
// shape. PlayingBarsMotion holds the animation so a painted list can draw
// the bars of its current row without a widget; PlayingBars is the widget.

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/motion.h"

namespace playing_bars {

inline constexpr double kSide = 18;
inline constexpr double kMinHeight = 3;

// Bar i (0..4) at phase t (0..1 over a period) and amplitude (0..1), in an
// 18 x 18 box at the origin.
QRectF barRect(int i, double t, double amplitude);

// Draws the five bars in the 18 x 18 box at the top-left point.
void paint(QPainter& painter, QPointF topLeft, const QColor& color, double t, double amplitude);

}  // namespace playing_bars

// The phase and amplitude of a set of bars, stepped on the owner's ticker;
// onChange runs when either moved.
class PlayingBarsMotion {
public:
    PlayingBarsMotion(QWidget* owner, bool playing, double restLevel, std::function<void()> onChange = {});
    ~PlayingBarsMotion();
    PlayingBarsMotion(const PlayingBarsMotion&) = delete;
    PlayingBarsMotion& operator=(const PlayingBarsMotion&) = delete;

    // A new configuration: the amplitude eases to its target; the phase runs
    // while playing and stops where it is otherwise.
    void update(bool playing, double restLevel);

    bool playing() const { return playing_; }
    bool ticking() const { return listenId_ != 0; }
    double t() const { return t_; }
    double amplitude() const { return amplitude_.value(); }

private:
    void start();
    void stop();
    void step(qint64 nowMs);
    void changed();

    QPointer<QWidget> owner_;
    std::function<void()> onChange_;
    bool playing_;
    double restLevel_;
    double t_ = 0;
    double startT_ = 0;
    qint64 startMs_ = 0;
    QPointer<motion::Ticker> ticker_;
    int listenId_ = 0;
    motion::AnimatedValue<double> amplitude_;
};

class PlayingBars : public QWidget {
    Q_OBJECT

public:
    PlayingBars(bool playing, std::optional<QColor> color = std::nullopt, double restLevel = 0,
                QWidget* parent = nullptr);

    void setPlaying(bool playing);
    void setRestLevel(double restLevel);
    void setColor(std::optional<QColor> color);

    const PlayingBarsMotion& motion() const { return motion_; }
    // The colour drawn: the given one or the accent.
    QColor color() const;

    QSize sizeHint() const override { return QSize(int(playing_bars::kSide), int(playing_bars::kSide)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void repaintIfMoved();

    std::optional<QColor> color_;
    double restLevel_;
    PlayingBarsMotion motion_;
    // What was painted last: unchanged values are not painted again.
    double paintedT_ = -1;
    double paintedAmplitude_ = -1;
    QColor paintedColor_;
};

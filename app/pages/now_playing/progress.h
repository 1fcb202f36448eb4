#pragma once

// The position bar of the now-playing transport: a dark track filled white
// up to the position, the position and the duration as labels that turn dark
// where the fill lies under them, and while the pointer is over it a lighter
// band up to the pointer, a marker and a time tip. A drag scrubs the shown
// position and seeks once, at its release. A new position repaints only the
// part of the bar it changes: the fill's moving end and the position label.

#include <QWidget>
#include <optional>

class AppState;
class Scrubber;
class StateBinding;
class TipAnchor;

namespace now_playing {

class Progress : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 72;
    static constexpr double kLeftInset = 25;
    static constexpr double kRightInset = 24;
    static constexpr double kMarkerInset = 14;
    static constexpr double kLabelSize = 13;

    explicit Progress(AppState& app, QWidget* parent = nullptr);

    Scrubber* scrubber() const { return scrubber_; }
    TipAnchor* tip() const { return tip_; }
    // What the bar shows now.
    double progress() const { return progress_; }
    QString positionText() const;
    QString durationText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void sync();
    // Where the position label reaches for a time.
    double positionLabelRight(double seconds) const;
    void paintBar(QPainter& painter, const QRectF& rect, std::optional<double> hover, bool dragging) const;

    AppState& app_;
    Scrubber* scrubber_;
    TipAnchor* tip_;
    StateBinding* binding_;
    double progress_ = 0;
    double position_ = 0;
    qint64 duration_ = 0;
    // The fill and time as last drawn.
    double shownProgress_ = 0;
    double shownPosition_ = 0;
};

}  // namespace now_playing

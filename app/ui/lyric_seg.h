#pragma once

// The seek and lyric segment of the player bar: the played part of the track
// as a light fill, the times, and while the pointer is over it the hover
// band, the hover line, a time tip and (when lyric lines are shown in the
// bar) the current lyric line sliding in over the times. A drag scrubs and
// seeks once at its release. Only this segment follows the position ticks.

#include <QString>
#include <functional>
#include <optional>

#include "ui/motion.h"

class Scrubber;
class TipAnchor;

namespace shell {

class LyricSeg : public QWidget {
    Q_OBJECT

public:
    static constexpr double kWidth = 300;
    static constexpr double kInset = 18;
    static constexpr double kLyricTop = 13;
    static constexpr double kHandleInset = 12;
    // While the lyric shows, the times move this share of the way to the bottom.
    static constexpr double kTimeDrop = 0.44;

    // What the segment shows besides the position.
    struct View {
        double progress = 0;
        double position = 0;
        // Whole seconds.
        qint64 duration = 0;
        QString lyric;
        bool hasLyrics = false;
        bool miniLyric = true;
        bool operator==(const View&) const = default;
    };

    LyricSeg(std::function<void(double)> onScrub, std::function<void(double)> onSeek, QWidget* parent = nullptr);

    void setView(const View& view);
    const View& view() const { return view_; }
    Scrubber* scrubber() const { return scrubber_; }
    TipAnchor* tip() const { return tip_; }

    // Whether the lyric line is shown (the pointer over the bar or a drag,
    // the setting on and lines there), and its animated share 0..1.
    bool showsLyric() const;
    double lyricShown() const { return show_.value(); }
    QString elapsedText() const;
    QString totalText() const;
    QColor elapsedColor() const;

private:
    void paintBar(QPainter& painter, const QRectF& rect, std::optional<double> hover, bool dragging);
    void sync();

    View view_;
    // The view as last drawn.
    View shown_;
    Scrubber* scrubber_;
    TipAnchor* tip_;
    motion::AnimatedValue<double> show_;
};

}  // namespace shell

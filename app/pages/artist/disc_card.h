#pragma once

// One release of the discography row: a square cover (radius 14) with the
// name and the year under it. While hovered the cover zooms to 1.05 and a
// white play button rises in near its bottom-right corner; a tap on the
// button plays the release, a tap elsewhere opens it.

#include <functional>

#include "pages/artist/artist_data.h"
#include "ui/cover.h"
#include "ui/motion.h"
#include "ui/tap.h"

namespace artist {

class PlayDisc;

class DiscCard : public Tap {
    Q_OBJECT

public:
    static constexpr double kRadius = 14;
    static constexpr double kPlay = 44;
    static constexpr double kPlayInset = 12;
    static constexpr double kZoom = 1.05;
    // Below the cover: the gap, the name line and the year line.
    static constexpr double kTextRoom = 48;

    DiscCard(ArtistDisc disc, double side, std::function<void()> onOpen, std::function<void()> onPlay,
             QWidget* parent = nullptr);

    const ArtistDisc& disc() const { return disc_; }
    PlayDisc* playButton() const { return play_; }
    double zoom() const { return zoom_.value(); }
    void setSide(double side);

    static double heightFor(double side) { return side + kTextRoom; }
    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePlay();

    ArtistDisc disc_;
    double side_;
    CoverArt cover_;
    PlayDisc* play_;
    motion::AnimatedValue<double> zoom_;
    motion::AnimatedValue<double> playOpacity_;
    motion::AnimatedValue<double> playRise_;
};

}  // namespace artist

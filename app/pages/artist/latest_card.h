#pragma once

// The latest release, 400 x 276: a panel in the deep colour of the cover's
// palette with the cover, the kind, date and track count beside it, the
// release name at the bottom and a round white play button. While hovered
// the card rises by 4 px and gains a soft shadow; a tap on the button plays
// the release, a tap elsewhere opens it.

#include <functional>

#include "pages/artist/artist_data.h"
#include "ui/cover.h"
#include "ui/motion.h"
#include "ui/tap.h"

class CoverTone;

namespace artist {

class PlayDisc;

class LatestCard : public Tap {
    Q_OBJECT

public:
    static constexpr double kWidth = 400;
    static constexpr double kHeight = 276;
    static constexpr double kRadius = 28;
    static constexpr double kCover = 140;
    static constexpr double kCoverRadius = 14;
    static constexpr double kPlay = 56;
    static constexpr double kRise = 4;
    static constexpr double kPad = 24;

    LatestCard(ArtistDisc disc, std::function<void()> onOpen, std::function<void()> onPlay, QWidget* parent = nullptr);

    const ArtistDisc& disc() const { return disc_; }
    PlayDisc* playButton() const { return play_; }
    const CoverTone& tone() const { return *tone_; }
    // How far the card stands raised now.
    double lift() const { return lift_.value() * kRise; }
    // The three lines beside the cover.
    QStringList lines() const;

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    void placePlay();

    ArtistDisc disc_;
    CoverArt cover_;
    CoverTone* tone_;
    PlayDisc* play_;
    motion::AnimatedValue<double> lift_;
};

}  // namespace artist

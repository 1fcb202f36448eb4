#pragma once

// A track of the song grid: its cover (a play button under the pointer, the
// equaliser while it is current), name, artist links, a heart while hovered
// or liked, and its length. A double click plays, a secondary click opens
// the track menu; an unavailable track is drawn faint and does not play.

#include <functional>
#include <memory>

#include "state/data.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class AppState;
class CoverArt;
class LinkText;
class PlayingBarsMotion;
class StateBinding;

namespace home_sections {

class SongCell : public Tap {
    Q_OBJECT

public:
    static constexpr int kHeight = 56;
    static constexpr double kInset = 8;
    static constexpr double kCover = 40;
    static constexpr double kCoverGap = 12;
    static constexpr double kNameGap = 2;
    static constexpr double kHeart = 16;
    static constexpr double kGap = 8;
    static constexpr double kDuration = 40;

    SongCell(AppState& app, data::Track track, std::function<void()> play, QWidget* parent = nullptr);
    ~SongCell() override;

    const data::Track& track() const { return track_; }
    bool unavailable() const { return track_.track && track_.track->unavailable; }
    bool current() const { return current_; }
    bool playing() const { return playing_; }
    bool liked() const { return liked_; }

    Tap* coverTarget() const { return cover_; }
    // Shown while hovered or liked.
    Tap* heart() const { return heart_; }
    LinkText* artists() const { return artists_; }
    // The play glyph or the equaliser over the cover, when shown.
    bool overlayShown() const;
    bool barsShown() const;
    QRectF nameRect() const;
    // Empty when the track has no length.
    QRectF durationRect() const;
    QString durationText() const;
    QColor currentFill() const { return fill_.value(); }

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layoutParts();
    void paintCover(QPainter& painter, const QRectF& rect);
    void runPlay();

    AppState& app_;
    data::Track track_;
    std::function<void()> play_;
    bool current_ = false;
    bool playing_ = false;
    bool liked_ = false;
    std::unique_ptr<CoverArt> art_;
    StateFill fill_;
    Tap* cover_;
    Tap* heart_;
    LinkText* artists_;
    std::unique_ptr<PlayingBarsMotion> bars_;
    StateBinding* binding_;
};

}  // namespace home_sections

#pragma once

// One of the artist's top tracks, 52 px high: the position number, the
// small cover, the title with the album link under it and, on the right,
// the like heart (while hovered or liked), the play or pause button (while
// hovered) and the duration. The current row takes the accent colour and
// the raised surface, which other rows show only while hovered. A double
// click plays the row, a right click opens the track menu.

#include <QList>
#include <QRectF>
#include <functional>

#include "state/data.h"
#include "ui/cover.h"
#include "ui/link_segment.h"
#include "ui/motion.h"
#include "ui/tap.h"

namespace artist {

class HotRow : public Tap {
    Q_OBJECT

public:
    static constexpr int kHeight = 52;
    static constexpr int kGap = 4;
    static constexpr double kCover = 40;

    struct Actions {
        // The row's play: the page decides between play/pause and playing the list.
        std::function<void()> play;
        std::function<void()> like;
        std::function<void(const QString& route)> open;
        std::function<void(QPoint windowPos)> menu;
    };

    HotRow(int index, data::Track track, Actions actions, QWidget* parent = nullptr);

    // What the row shows of the state.
    void setStates(bool current, bool liked, bool playing);
    void setAlbumLinks(QList<LinkSegment> links);

    int index() const { return index_; }
    const data::Track& track() const { return track_; }
    bool current() const { return current_; }
    bool liked() const { return liked_; }
    bool heartShown() const { return hovered() || liked_; }
    bool playShown() const { return hovered(); }
    // The play button's icon: "pause" on the current row while playing.
    QString playIcon() const;

    // Where the parts lie in the row.
    QRectF heartBox() const;
    QRectF playBox() const;
    QRectF albumBox() const { return albumBox_; }

    QSize sizeHint() const override { return {400, kHeight}; }

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void onStatesChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tapped();
    void syncTip();
    QString albumRoute() const;

    int index_;
    data::Track track_;
    Actions actions_;
    QList<LinkSegment> links_;
    bool current_ = false;
    bool liked_ = false;
    bool playing_ = false;
    QPointF pressAt_;
    QPointF pointer_{-1, -1};
    QRectF albumBox_;
    CoverArt cover_;
    motion::AnimatedValue<double> fill_;
};

}  // namespace artist

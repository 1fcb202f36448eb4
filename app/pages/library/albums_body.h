#pragma once

// The albums tab of the library: the shelf of the current source's albums,
// in the session's album order, with the timeline under it. One album
// stands face-out; the shelf springs to another on the arrow keys, the
// wheel, a horizontal drag, a click on a spine or on the timeline, and the
// album it rests on is kept in the session's focused album. Everything is
// laid out in a virtual box scaled to the height it is given.

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

#include "pages/library/shelf_drag.h"
#include "pages/library/shelf_list.h"
#include "pages/library/ticks_painter.h"
#include "state/data.h"
#include "ui/motion.h"

class AppState;
class StateBinding;

namespace library {

class AlbumShelf;
class Timeline;

class AlbumsBody : public QWidget {
    Q_OBJECT

public:
    // The virtual height the body is drawn for, and the bounds of its scale.
    static constexpr double kDesignHeight = 760;
    static constexpr double kMinScale = 0.55;
    static constexpr double kMaxScale = 2.0;
    // Virtual gaps above the shelf and between the shelf and the timeline.
    static constexpr double kTopGap = 4;
    static constexpr double kTimelineGap = 12;
    // Scroll deltas (px) up to this move nothing.
    static constexpr double kScrollThreshold = 4;
    // Px of scroll per unit of a wheel's angle delta (120 units a notch).
    static constexpr double kPxPerWheelUnit = 0.5;

    // Lists up to this long are sorted on the spot; a longer one is sorted
    // on a worker thread while the shelf keeps showing the albums before.
    static constexpr qsizetype kSortedOnTheSpot = 2000;

    explicit AlbumsBody(AppState& app, QWidget* parent = nullptr);
    ~AlbumsBody() override;

    // Whether a long list is being sorted on a worker thread.
    bool sorting() const { return sorting_ != nullptr; }
    // The albums as shown.
    const QList<data::Album>& albums() const { return albums_; }
    // The album the shelf is at or moving to; -1 before albums were shown.
    int currentIndex() const { return current_; }
    // The shelf's fractional position now.
    double position() const { return anim_.value(); }
    // No drag and no spring under way.
    bool settled() const { return !drag_ && !anim_.running(); }
    std::optional<double> dragPosition() const;
    double scale() const { return scale_; }

    AlbumShelf* shelf() const { return shelf_; }
    Timeline* timeline() const { return timeline_; }
    // The loading, error or empty view shown in place of the shelf, if any.
    QWidget* emptyView() const { return empty_; }
    const StateBinding* binding() const { return binding_; }

    // Springs the shelf to the album at the index (clamped) and keeps it as
    // the session's focused album.
    void _goTo(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The albums in an order as the shelf and the timeline take them.
    struct Ordered {
        ShelfList shelf;
        // The timeline's ticks, none strong.
        QList<TimelineTick> ticks;
    };
    static Ordered orderFor(const QList<data::Album>& albums, int sort, const ShelfSeen& seen);
    // The list and order a worker is sorting.
    struct PendingOrder {
        std::shared_ptr<const QList<data::Album>> source;
        int sort = 0;
    };

    void refresh();
    void sortOffThread(const std::shared_ptr<const QList<data::Album>>& source, int sort);
    void takeOrder(std::shared_ptr<const QList<data::Album>> source, int sort, Ordered ordered);
    // Shows the albums, and the list that reordered them when one came.
    void showAlbums(std::optional<ShelfList> reordered);
    void layoutParts();
    void pushPosition();
    void syncTimeline();
    void openCurrent();
    void tapped(int index);

    AppState& app_;
    // The library list and the order the albums were last sorted from.
    std::shared_ptr<const QList<data::Album>> source_;
    int sort_ = -1;
    QList<data::Album> albums_;
    QList<TimelineTick> ticks_;
    // One place on the timeline per album, shared with the timeline.
    QList<double> positions_;
    std::shared_ptr<const PendingOrder> sorting_;
    int current_ = -1;
    std::optional<ShelfDrag> drag_;
    double scale_ = 1;
    bool focused_ = false;
    motion::AnimatedValue<double> anim_;
    AlbumShelf* shelf_;
    Timeline* timeline_;
    QWidget* empty_ = nullptr;
    StateBinding* binding_;
};

}  // namespace library

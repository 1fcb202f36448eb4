#pragma once

// The shelf area of the albums tab: the albums side by side on its bottom
// edge with the shelf position in the middle, each rising in once, outwards
// from the album that was current when it first appeared; fades at both edges
// into the background. Only the albums in view have a widget (and so decode
// and paint a cover). Presses anywhere on it may become a horizontal drag,
// which it reports in virtual px; the drag is the body's to act on.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QWidget>
#include <functional>

#include "pages/library/center_shelf.h"
#include "pages/library/shelf_list.h"
#include "pages/library/spine_picture.h"
#include "state/data.h"

class AppState;

namespace motion {
class Ticker;
}

namespace library {

class ShelfItem;

class AlbumShelf : public QWidget {
    Q_OBJECT

public:
    // The area's virtual height and the width of each edge fade.
    static constexpr double kHeight = 548;
    static constexpr double kEdgeFade = 120;
    // How far an album rises in, and its delay per album away from the
    // current one, up to a most.
    static constexpr double kRise = 24;
    static constexpr int kRiseStepMs = 25;
    static constexpr int kRiseMaxDelayMs = 400;
    // Real px the pointer moves sideways before a press becomes a drag.
    static constexpr double kDragSlop = 4;
    // How far the face-out album's shadow drops at full focus (virtual px).
    static constexpr double kShadowDrop = 24;
    // Pictures the albums may make per frame: while the shelf moves most
    // albums that come into view leave it again a few frames later.
    static constexpr int kPicturesPerFrame = 3;
    static constexpr int kPicturesPerMovingFrame = 1;
    // Items of albums that left the view kept hidden for albums coming in:
    // while the shelf moves as many come as go.
    static constexpr int kSpareItems = 16;

    struct Handlers {
        // A tap on the album of the index.
        std::function<void(int index)> tap;
        // A drag began, moved, or ended at a virtual x and clock time; or was
        // cancelled.
        std::function<void(double x, qint64 ms)> dragStart;
        std::function<void(double x, qint64 ms)> dragMove;
        std::function<void(qint64 ms)> dragEnd;
        std::function<void()> dragCancel;
    };

    AlbumShelf(AppState& app, Handlers handlers, QWidget* parent = nullptr);
    ~AlbumShelf() override;

    // The albums in display order, and the index current now (albums seen
    // for the first time rise in outwards from it).
    void setAlbums(QList<data::Album> albums, int current);
    // The same, made by makeShelfList from what seen() told (on a worker
    // thread for a long list); a list made before the shelf took another is
    // made again.
    void setList(ShelfList list, int current);
    ShelfSeen seen() const;
    // The fractional shelf position, whether the shelf rests, the album it
    // is moving to, and the size of a virtual px.
    void setPosition(double position, bool settled, int target);
    void setScale(double scale);

    double position() const { return position_; }
    double scale() const { return scale_; }
    bool dragging() const { return dragging_; }
    // The item of the album at the index, when it is in view.
    ShelfItem* itemAt(int index) const;
    // The indexes in view, in order.
    QList<int> shownIndexes() const;
    int itemCount() const { return int(items_.size()); }
    // Hidden items kept for albums coming into view.
    int spareCount() const { return int(spares_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Entrance {
        qint64 startMs = 0;
        int delayMs = 0;
    };
    // How the album at the index rises in: from the moment its list came,
    // after a delay by its distance from the album current then.
    Entrance entranceOf(int index) const;
    struct Shadow {
        QRectF box;
        double focus = 0;
        double opacity = 1;
    };

    void relayout();
    ShelfItem* makeItem(int index);
    // The item of an album that left the view: kept as a spare or deleted.
    void dropItem(ShelfItem* item);
    void followEntrances();
    // The pointer went down at a real x of the shelf.
    void pressAt(QWidget* target, double x);
    // It moved: true once it is a drag.
    bool moveTo(double x);
    void endDrag(bool cancelled);

    AppState& app_;
    Handlers handlers_;
    QList<data::Album> albums_;
    ShelfRow row_;
    // The item id of each index: the key, made unique where keys repeat.
    QList<QString> ids_;
    QHash<QString, int> indexOf_;
    int lists_ = 0;
    QList<Shadow> shadows_;
    bool shadowPending_ = false;
    double position_ = 0;
    bool settled_ = true;
    int target_ = 0;
    double scale_ = 1;
    QHash<QString, ShelfItem*> items_;
    QList<ShelfItem*> spares_;
    // The albums seen for the first time in the last list that brought new
    // ones, and every id seen.
    QList<bool> fresh_;
    QSet<QString> known_;
    qint64 entranceStartMs_ = 0;
    int entranceCurrent_ = 0;
    qint64 entrancesEndMs_ = 0;
    // The ticker the entrances listen to: the window's when they began, which
    // is not the window's after the shelf moved into another one.
    QPointer<motion::Ticker> entranceTicker_;
    int entranceListener_ = 0;
    QWidget* fades_;
    PictureBudget budget_;
    // A press that may become a drag.
    QPointer<QWidget> pressTarget_;
    bool pressed_ = false;
    double pressX_ = 0;
    bool dragging_ = false;
    // A press being ended by hand, which the filter lets pass.
    bool cancelling_ = false;
};

}  // namespace library

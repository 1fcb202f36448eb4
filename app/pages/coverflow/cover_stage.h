#pragma once

// The band of covers of the cover-flow page: the covers around the stage
// position in perspective, each with its mirror, painted in one widget from
// pictures made once per image and size. The pointer is mapped back through
// each cover's transform, so a click lands on the cover drawn under it. A
// click on a side cover, a double click on the front cover, a wheel step and
// a horizontal drag go to the page; the front cover shows a play button
// while the pointer is on it.

#include <QList>
#include <QPointF>
#include <QTimer>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <optional>

#include "pages/coverflow/cover_look.h"
#include "pages/coverflow/cover_pictures.h"
#include "pages/coverflow/device_canvas.h"
#include "pages/coverflow/item.h"
#include "pages/coverflow/stage_layers.h"
#include "pages/coverflow/stage_metrics.h"
#include "pages/coverflow/strip_workers.h"
#include "pages/coverflow/turned_pictures.h"
#include "ui/keyed_switcher.h"
#include "ui/motion.h"
#include "ui/press_scale.h"
#include "ui/tap.h"

class AppState;

namespace coverflow {

// The play button of the front cover's hover layer, drawn in the cover's
// perspective; its hit area is the box around the drawn disc.
class CoverPlayButton : public Tap {
    Q_OBJECT

public:
    static constexpr double kPressScale = 0.92;
    static constexpr double kHoverScale = 1.06;

    explicit CoverPlayButton(QWidget* parent = nullptr);

    // The disc: its centre and diameter in the cover's column, the column's
    // transform into this widget, the icon's size, the layer's scale and opacity.
    void setFace(const QTransform& columnToWidget, QPointF centre, double diameter, double iconSize, double scale,
                 double opacity);
    void setIcon(const QString& icon);
    const QString& icon() const { return icon_; }

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    QTransform face_;
    QPointF centre_;
    double diameter_ = 0;
    double iconSize_ = 0;
    double scale_ = 1;
    double opacity_ = 0;
    QString icon_;
    PressScale press_;
    motion::KeyedSwitcher swap_;
};

class CoverStage : public QWidget {
    Q_OBJECT

public:
    // Real px the pointer moves sideways before a press becomes a drag.
    static constexpr double kDragSlop = 4;
    // Scroll deltas up to this move nothing; px of scroll per wheel unit.
    static constexpr double kScrollThreshold = 4;
    static constexpr double kPxPerWheelUnit = 0.5;
    // A stage held still between covers is drawn smooth after this long.
    static constexpr int kSettleMs = 120;
    // Side pictures made smooth again per frame once the stage rests.
    static constexpr int kRebuildsPerFrame = 2;
    // Worker threads that lay the covers' pictures beside the painting
    // thread: one per other processor, at most this many. A frame never
    // waits for a helper to start, so helpers that find no processor free
    // cost it nothing, and on a busy machine the more there are, the less a
    // frame depends on any one being let run.
    static constexpr int kMostStripHelpers = 7;
    static int stripHelpers();

    struct Handlers {
        std::function<void(int index)> goTo;
        // A drag began, moved or ended at a real x of the band at a clock time.
        std::function<void(double x, qint64 ms)> dragStart;
        std::function<void(double x, qint64 ms)> dragMove;
        std::function<void(qint64 ms)> dragEnd;
        // A wheel step: +1 towards the later covers, -1 back.
        std::function<void(int step)> step;
        // The image address to show for an item.
        std::function<QString(const Item& item)> coverOf;
        // The wash behind the stage at a device ratio: one px wide, one row
        // per device row of the parent, which lays none of it on the rows
        // the stage lays it on itself.
        std::function<const QImage&(double ratio)> backdrop;
    };

    // One cover as built for the present position.
    struct Built {
        int index = 0;
        CoverLook look;
        // The column (square and mirror, from its top left) into the band.
        QTransform transform;
    };

    CoverStage(AppState& app, Handlers handlers, QWidget* parent = nullptr);

    void setItems(QList<Item> items);
    void setMetrics(const StageMetrics& metrics);
    void setPosition(double position);
    // The play state changed: the play button's icon and tip follow it.
    void refreshPlayState();
    void setHovered(bool hovered);

    const QList<Item>& items() const { return items_; }
    double position() const { return position_; }
    const StageMetrics& metrics() const { return metrics_; }
    bool hovered() const { return hovered_; }
    // The covers built now, in paint order (the front one last).
    const QList<Built>& built() const { return built_; }
    // The front cover's index, if one is built.
    std::optional<int> frontIndex() const;
    // The cover drawn at a point of the band (the topmost one), if any.
    std::optional<int> coverAt(QPointF point) const;
    CoverPlayButton* playButton() const { return play_; }
    const CoverPictures& pictures() const { return pictures_; }
    // The rows from the stage's top on which it lays the parent's wash
    // behind its covers (logical px): down to where the black under the
    // floor begins.
    int backdropHeight() const;
    // The threads that lay a frame with the painting thread.
    StripWorkers& strips() { return strips_; }
    // The front cover's hover layer: its opacity now.
    double layerOpacity() const { return layerOpacity_.value(); }

    // Runs the play action of the item: a playing item toggles playback.
    void playItem(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void placeButton();
    StageBackdrop backdropOn(double ratio) const;
    // The pointer's place changed: the hover flag follows the front square.
    void followPointer();
    bool inFrontSquare(QPointF point) const;
    static bool inColumn(QPointF local, double side, bool circle, bool squareOnly);

    AppState& app_;
    Handlers handlers_;
    QList<Item> items_;
    StageMetrics metrics_;
    double position_ = 0;
    QList<Built> built_;
    CoverPictures pictures_;
    TurnedPictures turned_;
    DeviceCanvas canvas_;
    bool settled_ = true;
    bool releasing_ = false;
    QTimer settle_;
    bool hovered_ = false;
    std::optional<QPointF> pointer_;
    motion::AnimatedValue<double> layerOpacity_;
    motion::AnimatedValue<double> layerScale_;
    CoverPlayButton* play_;
    // A press that may become a drag or a click.
    bool pressed_ = false;
    bool dragging_ = false;
    bool doubleClicked_ = false;
    QPointF pressAt_;
    std::optional<int> pressIndex_;
    // Last: its workers end before the pictures they read go.
    StripWorkers strips_;
};

}  // namespace coverflow

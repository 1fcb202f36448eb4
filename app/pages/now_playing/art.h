#pragma once

// The large cover of the now-playing view: a square turned 6° clockwise on
// the right, part of it beyond the view's right edge, with a drop shadow. A
// new image turns in from 12° while sliding in from the right and the old
// one turns back and slides out, both fading; tracks that share an image do
// not swap. The cover shrinks a little while paused. A right click on it
// opens the current track's menu.

#include <QHash>
#include <QPixmap>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <memory>

#include "state/data.h"
#include "ui/keyed_switcher.h"
#include "ui/motion.h"

class AppState;
class CoverArt;

namespace now_playing {

// Where the cover stands in a view of a size.
struct ArtGeometry {
    double side = 0;
    double radius = 0;
    // The unturned square.
    QRectF rect;

    static constexpr double kTilt = 6;
    static constexpr double kTopRoom = 80;
    static constexpr double kBottomRoom = 110;
    static constexpr double kMinSide = 200;
    static constexpr double kMaxSide = 1200;

    static ArtGeometry of(QSizeF view);
};

class Art : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSlide = 80;
    static constexpr double kPausedScale = 0.94;

    explicit Art(AppState& app, QWidget* parent = nullptr);
    ~Art() override;

    // The current track and whether it plays.
    void setTrack(const data::Track& track, bool playing);
    ArtGeometry geometryNow() const { return ArtGeometry::of(QSizeF(size())); }
    // The pause scale now.
    double scale() const { return scale_.value(); }
    const motion::KeyedSwitcher& covers() const { return covers_; }
    // How a cover at animation value t is turned (degrees) and moved (pixels).
    static double tiltAt(double t) { return (1 - t) * ArtGeometry::kTilt + ArtGeometry::kTilt; }
    static double slideAt(double t) { return (1 - t) * kSlide; }
    // The current cover's image has arrived.
    bool imageLoaded() const;
    // Whether a point of the view lies on the cover as drawn at rest.
    bool hits(QPointF point) const;
    // The still cover is copied from this picture (null while it moves).
    const QPixmap& restPicture() const { return rest_.picture; }
    // Where a cover may paint, its shadow included: sliding in, turning or at
    // rest, as a few bands that follow its turned edges. The view takes
    // paints only there, so the panes beside the cover repaint without it.
    QRegion reach() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The cover at rest and its shadow, drawn once per look and copied on
    // every later paint.
    struct RestPicture {
        QPixmap picture;
        // Its top-left corner in the view, on whole device pixels.
        QPointF at;
        QString look;
    };

    QTransform transformAt(double t) const { return transformAt(t, scale_.value()); }
    QTransform transformAt(double t, double scale) const;
    // Where a cover at animation value t paints, its shadow included.
    QRectF drawnBounds(double t) const { return drawnBounds(t, scale_.value()); }
    QRectF drawnBounds(double t, double scale) const;
    // The turned square of a cover and its shadow at animation value t.
    QPolygonF drawnShape(double t, double scale) const;
    void paintCover(QPainter& painter, const QString& key, double t) const;
    void paintAtRest(QPainter& painter, const QRegion& area, const QString& key);

    AppState& app_;
    QString url_;
    bool playing_ = true;
    bool built_ = false;
    motion::KeyedSwitcher covers_;
    QHash<QString, std::shared_ptr<CoverArt>> arts_;
    motion::AnimatedValue<double> scale_;
    RestPicture rest_;
    bool rightPressed_ = false;
};

}  // namespace now_playing

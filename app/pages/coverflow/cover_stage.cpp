/*
 * Shows a row of covers in perspective around a fractional position and turns pointer input into
 * calls of the handlers. New items, metrics, positions and sizes lead to rebuild, which fills
 * built_ with the visible covers, the farthest first; painting, hit testing and the play button
 * all read that list. Drags, clicks and wheel steps do not move the stage here: they are reported,
 * and the position changes through setPosition. The play button is a child widget laid over the
 * front cover with that cover's own transform.
 */
#include "pages/coverflow/cover_stage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "l10n/l10n.h"
#include "pages/coverflow/stage_layers.h"
#include "pages/coverflow/theme_coverflow_tokens.h"
#include "state/app_state.h"
#include "ui/device_pixels.h"
#include "ui/icons.h"

namespace coverflow {

namespace coverflow_look = theme::coverflow;

// CoverPlayButton

CoverPlayButton::CoverPlayButton(QWidget* parent)
    : Tap(parent),
      press_(this, kPressScale, kHoverScale),
      swap_(this, {.durationMs = coverflow_look::playSwapMs,
                   .in = motion::Curve::linear(),
                   .out = motion::Curve::linear(),
                   .transition = [](double t, bool, QSizeF) {
                       // Only the last value follows the progress, and it is kept from going below
                       // 0.
                       return motion::SwitchLook{1.0, QPointF(), std::max(0.0, t)};
                   }})
{
    setObjectName(QStringLiteral("coverflow_play"));
    setIcon(QStringLiteral("play"));
}

// Centre, diameter and icon size are in the cover's column coordinates; the transform is applied
// while painting, so the button tilts with its cover.
void CoverPlayButton::setFace(const QTransform& columnToWidget, QPointF centre, double diameter, double iconSize,
                              double scale, double opacity)
{
    face_ = columnToWidget;
    centre_ = centre;
    diameter_ = diameter;
    iconSize_ = iconSize;
    scale_ = scale;
    opacity_ = opacity;
    update();
}

void CoverPlayButton::setIcon(const QString& icon)
{
    if (icon == icon_) return;
    // The first icon, set by the constructor, appears at once; later ones are swapped in with the
    // animation.
    const bool animate = !icon_.isEmpty();
    icon_ = icon;
    swap_.show(
        icon,
        [icon, this](QPainter& p, const QRectF& box) {
            // The icon name is captured by value, so a face being swapped out keeps its own glyph,
            // while iconSize_ is read at painting and follows a resized stage.
            Ico(icon, iconSize_, coverflow_look::playGlyph).paintCentered(p, box);
        },
        animate);
}

void CoverPlayButton::onStatesChanged()
{
    press_.update(pressed(), hovered());
    update();
}

void CoverPlayButton::paintContent(QPainter& painter, const QRectF&, bool, bool)
{
    if (opacity_ <= 0 || diameter_ <= 0) return;
    painter.setOpacity(opacity_);
    painter.setTransform(face_, true);
    // The layer's hover growth and the button's own press and hover growth multiply.
    const double s = scale_ * press_.value();
    // Moving to the centre and back makes the disc grow about its middle; scaling alone would also
    // shift it away from the column's corner.
    painter.translate(centre_);
    painter.scale(s, s);
    painter.translate(-centre_);
    const QRectF disc(centre_.x() - diameter_ / 2, centre_.y() - diameter_ / 2, diameter_, diameter_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(coverflow_look::playFill);
    painter.drawEllipse(disc);
    swap_.paint(painter, disc);
}

// CoverStage

CoverStage::CoverStage(AppState& app, Handlers handlers, QWidget* parent)
    : QWidget(parent),
      app_(app),
      handlers_(std::move(handlers)),
      pictures_(this),
      layerOpacity_(this, 0.0,
                    [this] {
                        // The same opacity dims the front cover in paintEvent, so the stage
                        // repaints too; the scale below concerns the button alone.
                        placeButton();
                        update();
                    }),
      layerScale_(this, coverflow_look::hoverRestScale, [this] { placeButton(); }),
      play_(new CoverPlayButton(this)),
      strips_(stripHelpers())
{
    setObjectName(QStringLiteral("coverflow_stage"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // The stage gets the mouse through the button until setHovered turns this off.
    play_->setAttribute(Qt::WA_TransparentForMouseEvents);
    play_->setOnTap([this] {
        // The front cover is looked up at the tap, since it may have changed since the button was
        // placed.
        if (const std::optional<int> front = frontIndex()) playItem(*front);
    });
    play_->hide();
    // Each move restarts the timer in setPosition, so it fires only after the position has been
    // still for the whole interval.
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] {
        settled_ = true;
        update();
    });
}

// One less than the ideal thread count, within 1 and the limit: a count of 1 still gives one
// helper.
int CoverStage::stripHelpers() { return std::clamp(QThread::idealThreadCount() - 1, 1, kMostStripHelpers); }

void CoverStage::setItems(QList<Item> items)
{
    items_ = std::move(items);
    // Pictures follow their index: another list draws its own.
    pictures_.clear();
    // The turned copies are filed under the same indexes and would otherwise show covers of the
    // old list.
    turned_.clear();
    rebuild();
    // Must follow rebuild: the front cover is looked up in built_, which until then describes the
    // old items.
    refreshPlayState();
}

void CoverStage::setMetrics(const StageMetrics& metrics)
{
    // The page lays its parts out again on every change of its counts: the
    // same stage keeps its pictures.
    if (metrics == metrics_) return;
    metrics_ = metrics;
    // This drops the placeholders only. Covers with an image notice in _art that their stage
    // differs and are made again, showing the old picture meanwhile.
    pictures_.setStage(metrics);
    rebuild();
}

void CoverStage::setPosition(double position)
{
    // Setting the same position again must not restart the settle timer, or a stage held still
    // could stay rough.
    if (position == position_) return;
    position_ = position;
    // Covers at rest are drawn smooth; a stage held still between two covers
    // (a paused drag) becomes smooth a moment later.
    settled_ = position == std::round(position);
    if (settled_)
        settle_.stop();
    else
        settle_.start();
    // Taken before rebuild replaces the list, so that icon and tooltip are refreshed only when
    // another cover becomes the front.
    const std::optional<int> front = frontIndex();
    rebuild();
    if (frontIndex() != front) refreshPlayState();
}

// Fills built_ anew, lets go of the pictures of covers that dropped out, and then checks the hover
// again, because covers can move under a pointer that stands still.
void CoverStage::rebuild()
{
    built_.clear();
    const double w = width();
    // Without a width or a side the list stays empty, which also lets go of every picture.
    if (w >= 1 && metrics_.side > 0) {
        for (const int i : coversToBuild(position_, int(items_.size()), w, metrics_)) {
            const CoverLook look = CoverLook::at(i - position_, metrics_);
            if (look.outside(metrics_, w)) continue;
            built_.append({i, look, look.transform(metrics_, w)});
        }
    }
    QList<int> keys;
    keys.reserve(built_.size());
    for (const Built& b : built_) keys << b.index;
    const bool letGo = pictures_.keepOnly(keys);
    // turned_.keepOnly stands first so that it runs in any case; behind letGo it would be skipped
    // whenever that is true. The flag lets one timer serve several rebuilds made before it fires.
    if ((turned_.keepOnly(keys) || letGo) && !releasing_) {
        // Pictures let go are freed after the frame.
        releasing_ = true;
        QTimer::singleShot(0, this, [this] {
            releasing_ = false;
            pictures_.releaseRetired();
            turned_.releaseRetired();
        });
    }
    followPointer();
    placeButton();
    update();
}

// Empty when nothing is built or the position lies exactly halfway between two covers.
std::optional<int> CoverStage::frontIndex() const
{
    for (const Built& b : built_)
        if (b.look.front) return b.index;
    return std::nullopt;
}

// Takes a point in the column's own coordinates, the square's top left being (0, 0). With
// squareOnly the mirror below does not count.
bool CoverStage::inColumn(QPointF local, double side, bool circle, bool squareOnly)
{
    const double bottom = squareOnly ? side : side * (1 + kMirrorShare);
    if (local.x() < 0 || local.x() > side || local.y() < 0 || local.y() > bottom) return false;
    if (!circle) return true;
    // The mirror shows the circle upside down below the square.
    const double y = local.y() > side ? 2 * side - local.y() : local.y();
    // With a side of 400, a point at y 450 in the mirror folds back to y 350: x 200 is then 150
    // from the centre and inside, x 20 is about 234 away and outside.
    const double r = side / 2;
    return std::hypot(local.x() - r, y - r) <= r;
}

std::optional<int> CoverStage::coverAt(QPointF point) const
{
    // Backwards through the painting order, so that where covers overlap the one on top is found
    // first.
    for (auto it = built_.crbegin(); it != built_.crend(); ++it) {
        bool invertible = false;
        const QTransform back = it->transform.inverted(&invertible);
        // Without an inverse the pointer cannot be mapped back into the column, so the cover is
        // passed over.
        if (!invertible) continue;
        if (inColumn(back.map(point), metrics_.side, items_[it->index].artist, false)) return it->index;
    }
    return std::nullopt;
}

bool CoverStage::inFrontSquare(QPointF point) const
{
    // The covers drawn over the front one (none: it is drawn last) would
    // take the pointer first.
    if (built_.isEmpty() || !built_.last().look.front) return false;
    const Built& front = built_.last();
    bool invertible = false;
    const QTransform back = front.transform.inverted(&invertible);
    // The mirror is left out here, though coverAt counts it: pointing at the front cover's mirror
    // brings up no play button.
    return invertible && inColumn(back.map(point), metrics_.side, items_[front.index].artist, true);
}

void CoverStage::followPointer()
{
    // While a press is held the hover stays as it was; mouseReleaseEvent catches up afterwards.
    if (!pointer_ || pressed_) return;
    setHovered(inFrontSquare(*pointer_));
}

void CoverStage::setHovered(bool hovered)
{
    // rebuild comes here on each move, and an unchanged state must not start the animations again.
    if (hovered == hovered_) return;
    hovered_ = hovered;
    layerOpacity_.animateTo(hovered ? 1.0 : 0.0, coverflow_look::hoverFadeMs, motion::Curve::linear());
    layerScale_.animateTo(hovered ? 1.0 : coverflow_look::hoverRestScale, coverflow_look::hoverScaleMs,
                          SpringCurve{coverflow_look::hoverScaleBounce});
    // Takes effect at once, not after the fade: a button that is still fading out no longer takes
    // clicks.
    play_->setAttribute(Qt::WA_TransparentForMouseEvents, !hovered);
    placeButton();
    update();
}

void CoverStage::placeButton()
{
    const std::optional<int> front = frontIndex();
    if (!front || layerOpacity_.value() <= 0 || metrics_.side <= 0) {
        play_->hide();
        return;
    }
    // The front cover is the nearest one and the list ends with the nearest, so the last entry is
    // the one frontIndex found.
    const Built& b = built_.last();
    const double s = metrics_.scale;
    const double d = metrics_.side;
    // Grows with the stage within limits: scale 1 gives 80, 0.5 gives 64 and 2 gives 108.
    const double diameter = std::clamp(80 * s, 64.0, 108.0);
    const double icon = std::clamp(36 * s, 28.0, 48.0);
    const QPointF centre(d / 2, d / 2);
    // Room for the hover growth and the layer's spring past 1.
    const double reach = diameter * 0.65;
    // A diameter of 80 reaches 52 px from the centre where the disc itself needs 40, so it can
    // grow by 30 % before the widget's edge cuts it.
    const QRectF around(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach);
    const QRect box = b.transform.map(QPolygonF(around)).boundingRect().toAlignedRect();
    play_->setGeometry(box);
    // The widget's own coordinates start at the box's corner, so the stage transform is shifted
    // back by it.
    play_->setFace(b.transform * QTransform::fromTranslate(-box.left(), -box.top()), centre, diameter, icon,
                   layerScale_.value(), layerOpacity_.value());
    play_->show();
}

void CoverStage::refreshPlayState()
{
    const std::optional<int> front = frontIndex();
    // Pause shows only if the front item is the one playing and playback is running; without a
    // front cover it is play.
    const bool playing = front && items_[*front].playingIn(app_) && app_.playing();
    play_->setIcon(playing ? QStringLiteral("pause") : QStringLiteral("play"));
    play_->setTooltip(playing ? l10n::L().actionPause() : l10n::L().actionPlay());
}

// An item that is already current is toggled instead of started again, so a double click on it
// pauses or resumes. An item without a play callback does nothing.
void CoverStage::playItem(int index)
{
    if (index < 0 || index >= items_.size()) return;
    const Item& item = items_[index];
    if (item.playingIn(app_))
        app_.togglePlay();
    else if (item.play)
        item.play();
}

int CoverStage::backdropHeight() const
{
    if (!handlers_.backdrop || metrics_.side <= 0) return 0;
    // Whole px from the band's top down to where the black begins, never more than the widget has.
    // A result of 0 means no wash is laid.
    return std::clamp(int(std::floor(metrics_.blackTop - metrics_.bandTop())), 0, height());
}

// Gives one colour per device row of the area above the black. It reads the clip and transform of
// canvas_, so it may run only between the canvas's begin and end.
StageBackdrop CoverStage::backdropOn(double ratio) const
{
    StageBackdrop backdrop;
    const int rows = backdropHeight();
    if (rows <= 0) return backdrop;
    const QImage& wash = handlers_.backdrop(ratio);
    const QTransform& toImage = canvas_.toImage();
    const int bottom = int(std::lround(toImage.map(QPointF(0, rows)).y()));
    backdrop.area = canvas_.clip() & QRect(canvas_.clip().left(), canvas_.clip().top(), canvas_.clip().width(),
                                           bottom - canvas_.clip().top());
    if (backdrop.area.isEmpty() || wash.isNull()) return {};
    // Each device row takes the wash row under its centre.
    const QTransform back = toImage.inverted();
    backdrop.rows.reserve(size_t(backdrop.area.height()));
    for (int y = backdrop.area.top(); y <= backdrop.area.bottom(); ++y) {
        // Back from device rows to stage px, then into the parent's coordinates, in which the wash
        // is measured. With ratio 2 and the stage at y 100, device row 10 of an unshifted canvas
        // gives 105.25 and so wash row 210.
        const double pageY = back.map(QPointF(0, y + 0.5)).y() + this->y();
        const int row = std::clamp(int(std::floor(pageY * ratio)), 0, wash.height() - 1);
        // Only the first pixel of the row is read, so the wash must be a 32-bit image whose colour
        // does not change from left to right.
        backdrop.rows.push_back(reinterpret_cast<const quint32*>(wash.constScanLine(row))[0]);
    }
    return backdrop;
}

// Works in two passes: first pictures and mirrors are laid on the canvas, then the painter adds
// what must follow a cover's outline. The second pass has to come after canvas_.end, or the
// pictures would cover it.
void CoverStage::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1 || metrics_.side <= 0) return;
    QPainter p(this);
    const double ratio = device_pixels::ratioOf(p);
    const double d = metrics_.side;
    const double w = width();
    // The mirrors end where the black under the floor begins: nothing below
    // it is drawn.
    const QRectF clip(0, 0, w, std::max(0.0, metrics_.blackTop - metrics_.bandTop()));
    // Moving covers are read from the nearest texel; at rest, between them.
    const bool smooth = settled_;
    const auto pictureOf = [&](const Built& b) -> const CoverPicture& {
        const Item& item = items_[b.index];
        // An address from the handler takes the place of the item's own.
        const QString url = handlers_.coverOf ? handlers_.coverOf(item) : item.imageUrl;
        return pictures_._art(b.index, url, item.artist, d, ratio);
    };

    // The wash behind the covers and every cover are laid by our own loops
    // on the device's px, in paint order.
    bool waiting = false;
    if (canvas_.begin(p, clip)) {
        QList<StageLayer> layers;
        int rebuilds = kRebuildsPerFrame;
        for (const Built& b : built_) {
            const CoverPicture& picture = pictureOf(b);
            if (picture.face.isNull()) continue;
            // From one cover's distance on, the turn and depth no longer change and only x does,
            // so a copy turned once can be reused while the stage moves. Nearer covers change
            // shape with each position.
            if (b.look.angle != 0 && b.look.distance >= 1) {
                if (!turned_.addLayers(layers, b.index, picture, b.look, metrics_, w, ratio, canvas_.toImage(), smooth,
                                       rebuilds))
                    waiting = true;
                continue;
            }
            // Turning between the middle and the side: drawn through its own
            // perspective, its shade laid as it is drawn. Facing the viewer:
            // placed on whole device px, so that a picture made at the
            // square's device px is copied pixel for pixel; its shade follows
            // the outline below.
            QTransform toDevice = b.transform * canvas_.toImage();
            double shade = b.look.shade;
            bool pixelForPixel = false;
            if (b.look.angle == 0) {
                // The angle is 0 only at an offset of exactly 0, where the depth is 0 as well, so
                // w and the scale come out as 1.
                const double scale = 1 / b.look.w(d / 2, metrics_);
                const QPointF at = device_pixels::onPixels(
                    QPointF(b.look.bandX(0, metrics_, w), metrics_.lift + d / 2 - d / 2 * scale), ratio);
                toDevice =
                    QTransform::fromScale(scale, scale) * QTransform::fromTranslate(at.x(), at.y()) * canvas_.toImage();
                shade = 0;
                // The width is compared because _art may still return a picture made for an
                // earlier size; that one has to be stretched.
                pixelForPixel = scale == 1 && picture.face.width() == int(std::lround(d * ratio));
            }
            // Stretches an image of whatever size onto a rectangle of the column, then takes it to
            // the device.
            const auto placed = [&toDevice](const QImage& image, const QRectF& inColumn) {
                return QTransform::fromScale(inColumn.width() / std::max(1, image.width()),
                                             inColumn.height() / std::max(1, image.height())) *
                       QTransform::fromTranslate(inColumn.left(), inColumn.top()) * toDevice;
            };
            QRectF face(0, 0, d, d);
            QRectF mirror(0, d, d, d * kMirrorShare);
            if (pixelForPixel) {
                // Made at the square's device px: copied pixel for pixel.
                face = QRectF(QPointF(), QSizeF(picture.face.size()) / ratio);
                mirror = QRectF(QPointF(0, face.height()), QSizeF(picture.mirror.size()) / ratio);
            }
            layers.append({picture.face, placed(picture.face, face), 1, smooth, shade});
            if (!picture.mirror.isNull())
                layers.append({picture.mirror, placed(picture.mirror, mirror), b.look.mirror, smooth, 0});
        }
        layLayers(canvas_.image(), canvas_.clip(), layers, strips_, backdropOn(ratio));
        canvas_.end(p);
    }

    p.setClipRect(clip);
    p.setPen(Qt::NoPen);
    const QRectF square(0, 0, d, d);
    for (const Built& b : built_) {
        const Item& item = items_[b.index];
        // The shade of a cover facing the viewer, and the hover layer, follow
        // the cover's outline.
        const bool layer = b.look.front && layerOpacity_.value() > 0;
        const bool shade = b.look.shade > 0 && b.look.angle == 0;
        if (!shade && !layer) continue;
        // The hover layer below changes the opacity, so each cover starts from 1 again.
        p.setOpacity(1);
        p.resetTransform();
        // The outline is taken through the perspective here: the painter's
        // own projective path filling is many times slower.
        const QPolygonF outline = b.transform.map(QPolygonF(square));
        if (shade && !item.artist) {
            // A square's shade lies on the square's own unsmoothed edges.
            p.setBrush(theme::ba(b.look.shade));
            p.drawConvexPolygon(outline);
        }
        if (!(shade && item.artist) && !layer) continue;
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        if (item.artist) {
            shape.addEllipse(square);
            shape = b.transform.map(shape);
        } else {
            shape.addPolygon(outline);
        }
        if (shade && item.artist) p.fillPath(shape, theme::ba(b.look.shade));
        if (layer) {
            // The dimming fades together with the button, which is given the same value in
            // placeButton.
            p.setOpacity(layerOpacity_.value());
            p.fillPath(shape, theme::ba(coverflow_look::hoverDim));
        }
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    // Side covers first drawn rough are made smooth over the next frames.
    if (waiting) QTimer::singleShot(0, this, qOverload<>(&QWidget::update));
}

// The width decides where the middle lies and which covers are in view, so the transforms are made
// anew.
void CoverStage::resizeEvent(QResizeEvent*) { rebuild(); }

void CoverStage::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    dragging_ = false;
    doubleClicked_ = false;
    pressAt_ = event->position();
    // Kept for the release, which counts as a click only if it meets the same cover.
    pressIndex_ = coverAt(pressAt_);
}

void CoverStage::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const QPointF at = event->position();
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) {
        // A press whose release never came is over.
        if (pressed_ && !dragging_) pressed_ = false;
        pointer_ = at;
        followPointer();
        return;
    }
    // Start, moves and end of a drag are timed by one clock, so the receiver can compare them.
    const qint64 now = motion::clock().nowMs();
    if (dragging_) {
        if (handlers_.dragMove) handlers_.dragMove(at.x(), now);
        return;
    }
    // Only sideways movement beyond the slop starts a drag; an empty stage has nothing to drag.
    if (items_.isEmpty() || std::abs(at.x() - pressAt_.x()) <= kDragSlop) return;
    dragging_ = true;
    // The drag starts at the press point and the current point follows at once as a move, so the
    // distance covered within the slop is not lost.
    if (handlers_.dragStart) handlers_.dragStart(pressAt_.x(), now);
    if (handlers_.dragMove) handlers_.dragMove(at.x(), now);
}

void CoverStage::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !pressed_) return;
    // Cleared before followPointer below, which does nothing while a press is held.
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        if (handlers_.dragEnd) handlers_.dragEnd(motion::clock().nowMs());
    } else if (!doubleClicked_) {
        // A click on a side cover brings it to the middle; one on the front
        // cover does nothing.
        const std::optional<int> index = coverAt(event->position());
        if (index && index == pressIndex_ && index != frontIndex() && handlers_.goTo) handlers_.goTo(*index);
    }
    pointer_ = event->position();
    followPointer();
}

// Qt sends this in place of the second press, so it sets up the same press state. The flag keeps
// the release that follows from being taken for another click.
void CoverStage::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    dragging_ = false;
    doubleClicked_ = true;
    pressAt_ = event->position();
    const std::optional<int> index = coverAt(pressAt_);
    // On a side cover a double click starts nothing.
    if (index && index == frontIndex()) playItem(*index);
}

void CoverStage::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // Px of scroll, positive towards the later covers (down and right).
    const QPointF delta =
        !event->pixelDelta().isNull() ? -QPointF(event->pixelDelta()) : -QPointF(event->angleDelta()) * kPxPerWheelUnit;
    // The axis that moved further counts, the vertical one on a tie.
    const double d = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    if (std::abs(d) <= kScrollThreshold || !handlers_.step) return;
    // One event moves one cover, however far it scrolled.
    handlers_.step(d > 0 ? 1 : -1);
}

void CoverStage::leaveEvent(QEvent*)
{
    pointer_.reset();
    // During a press the hover is kept; the release sets the pointer again and decides then.
    if (!pressed_) setHovered(false);
}

// A stage hidden in the middle of a drag may get no release, so the drag is ended here and its
// receiver is not left waiting.
void CoverStage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        if (handlers_.dragEnd) handlers_.dragEnd(motion::clock().nowMs());
    }
}

}  // namespace coverflow

/*
 * Draws the volume as a fill in a tile and turns pointer and wheel input into volume and mute
 * changes on the app state. Input handlers write only to the state; the cached volume and mute are
 * taken back in refresh(), which the playback binding runs, and painting reads that cache. Hover
 * and drag share one path: either flag changing calls retarget(), which springs the animated
 * height, and each height step repaints and tells the host. Painting and hit tests both derive
 * from that height, so they agree in the middle of the spring.
 */
#include "ui/volume_seg.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {

constexpr double kVolumeIconSize = 24;
constexpr double kHandleInset = 12;
namespace volume_look = theme::volume;

}  // namespace

VolumeSeg::Look VolumeSeg::Look::mini()
{
    // The values follow the field order of Look: width, rest height, radius, background, fill,
    // light style, shadow.
    return Look{52, 64, volume_look::miniRadius, volume_look::miniTile, volume_look::miniFill, false, true};
}

VolumeSeg::Look VolumeSeg::Look::nowPlaying()
{
    return Look{58,   72,   volume_look::nowPlayingRadius, volume_look::nowPlayingTile, volume_look::nowPlayingFill,
                true, false};
}

VolumeSeg::VolumeSeg(AppState& app, Look look, QWidget* parent)
    : QWidget(parent),
      app_(app),
      look_(look),
      binding_(new StateBinding(this, app, StateArea::playback, [this] { refresh(); })),
      height_(this, look.restHeight, [this] {
          update();
          emit tileChanged();
      })
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(AppLocalizations::of(this).miniMute());
    // The widget takes its expanded height from the start, so growth only moves the tile's top
    // edge inside it. At rest the mini tile covers y 96 to 160 and the area above stays empty.
    resize(sizeHint());
    binding_->refreshNow();
}

QSize VolumeSeg::sizeHint() const { return QSize(int(std::ceil(look_.width)), int(kExpandedHeight)); }

void VolumeSeg::refresh()
{
    const double volume = app_.volume();
    const bool muted = app_.muted();
    if (volume == volume_ && muted == muted_) return;
    volume_ = volume;
    muted_ = muted;
    update();
}

QRectF VolumeSeg::tileRect() const
{
    const double h = std::max(0.0, height_.value());
    return QRectF((width() - look_.width) / 2, height() - h, look_.width, h);
}

double VolumeSeg::shownVolume() const { return muted_ ? 0.0 : volume_; }

double VolumeSeg::fillHeight() const
{
    const double h = height_.value();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    return std::clamp(h * shownVolume(), 0.0, std::max(0.0, h));
}

double VolumeSeg::labelOpacityAt(double height, double restHeight)
{
    const double growth = kExpandedHeight - restHeight;
    if (growth <= 0) return 1.0;
    // With a rest height of 64 the growth is 96: the label is invisible up to 88 px, half opaque
    // at 112 and full from 136.
    return std::clamp((height - restHeight - growth / 4) / (growth / 2), 0.0, 1.0);
}

double VolumeSeg::labelOpacity() const { return labelOpacityAt(height_.value(), look_.restHeight); }

QString VolumeSeg::labelText() const
{
    const double v = shownVolume();
    if (muted_ || v == 0) return AppLocalizations::of(this).miniMute();
    return QString::number(std::lround(100 * v));
}

QColor VolumeSeg::labelColor() const
{
    if (look_.lightStyle)
        return fillHeight() > height_.value() - kLabelDarkBelow ? volume_look::ink : volume_look::lightLabel;
    return dragging_ ? volume_look::draggingLabel : volume_look::label;
}

QString VolumeSeg::iconName() const
{
    return muted_ || shownVolume() == 0 ? QStringLiteral("mute") : QStringLiteral("volume");
}

void VolumeSeg::paintEvent(QPaintEvent*)
{
    const QRectF tile = tileRect();
    if (tile.width() < 1 || tile.height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = theme::squirclePath(tile, look_.radius);
    painter.fillPath(outline, look_.background);
    painter.setClipPath(outline);

    const double f = fillHeight();
    const QRectF fill(tile.left(), tile.bottom() - f, tile.width(), f);
    if (f > 0) painter.fillRect(fill, look_.fill);

    if (dragging_) {
        // The 2 px bar straddles the fill's edge, one pixel above it and one below.
        const QRectF handle(tile.left() + kHandleInset, tile.bottom() - (f - 1) - 2, tile.width() - 2 * kHandleInset,
                            2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::accent);
        painter.drawRoundedRect(handle, volume_look::handleRadius, volume_look::handleRadius);
    }

    const double o = labelOpacity();
    if (o > 0) {
        painter.save();
        painter.setOpacity(o);
        theme::tx(labelText(), 13, theme::Ts().w(800).tnum().c(labelColor()), theme::TxOptions(1, Qt::AlignHCenter))
            .paint(painter, QRectF(tile.left(), tile.top() + kLabelTop, tile.width(), 20));
        painter.restore();
    }

    // The icon sits centred in the resting band at the tile's bottom.
    const double band = look_.restHeight;
    // Measured from the bottom, so the icon stays put while the tile grows: 20 px of margin for a
    // rest height of 64.
    const QRectF iconBox(tile.center().x() - kVolumeIconSize / 2,
                         tile.bottom() - (band - kVolumeIconSize) / 2 - kVolumeIconSize, kVolumeIconSize,
                         kVolumeIconSize);
    const QString icon = iconName();
    Ico(icon, kVolumeIconSize, look_.lightStyle ? volume_look::lightIcon : volume_look::icon)
        .paint(painter, iconBox.topLeft());
    if (look_.lightStyle && f > 0) {
        // The second icon, in ink, shows only where the fill lies, so the icon changes colour at
        // the fill's edge. This clip is not restored, so anything drawn later would be cut to the
        // fill too.
        painter.setClipRect(fill, Qt::IntersectClip);
        Ico(icon, kVolumeIconSize, volume_look::ink).paint(painter, iconBox.topLeft());
    }
}

double VolumeSeg::tileY(double viewY) const { return viewY - tileRect().top(); }

void VolumeSeg::setVolumeAt(double viewY)
{
    // At least 1, so a collapsed tile cannot divide by zero. On a 160 px tile, a point 40 px below
    // the top gives 0.75; points outside the tile give values beyond 0 to 1, passed on as they
    // are.
    const double h = std::max(1.0, height_.value());
    app_.setVolume(1.0 - tileY(viewY) / h);
}

void VolumeSeg::setHovered(bool hovered)
{
    if (hovered == hovered_) return;
    hovered_ = hovered;
    retarget();
}

void VolumeSeg::setDragging(bool dragging)
{
    if (dragging == dragging_) return;
    dragging_ = dragging;
    retarget();
    update();
}

void VolumeSeg::retarget()
{
    // A drag holds the tile open even when the pointer has left it.
    const double target = hovered_ || dragging_ ? kExpandedHeight : look_.restHeight;
    height_.animateTo(target, volume_look::growMs, SpringCurve{volume_look::growBounce});
}

void VolumeSeg::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // The widget is taller than the resting tile, so a press in the empty area above must not
    // start a tap or drag.
    if (event->button() != Qt::LeftButton || !tileRect().contains(event->position())) return;
    pressed_ = true;
    pressY_ = event->position().y();
}

void VolumeSeg::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const double y = event->position().y();
    // Hover is frozen during a drag and worked out again on release.
    if (!dragging_) setHovered(tileRect().contains(event->position()));
    if (!pressed_) return;
    // The move that crosses the slop already sets the volume below.
    if (!dragging_ && std::abs(y - pressY_) > kDragSlop) setDragging(true);
    if (dragging_) setVolumeAt(y);
}

void VolumeSeg::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (dragging_) {
        setDragging(false);
        // Releasing outside the tile lets it shrink, as leaveEvent ignored the exit during the
        // drag.
        setHovered(tileRect().contains(event->position()));
        return;
    }
    const double y = tileY(event->position().y());
    // At rest the band is the whole tile, so a tap mutes. Expanded to 160 with a rest height of
    // 64, taps below y 96 mute, and the lowest volume a tap can set is 0.4.
    if (y > height_.value() - look_.restHeight)
        app_.toggleMute();
    else
        setVolumeAt(event->position().y());
}

void VolumeSeg::enterEvent(QEnterEvent* event) { setHovered(tileRect().contains(event->position())); }

void VolumeSeg::leaveEvent(QEvent*)
{
    if (!dragging_) setHovered(false);
}

void VolumeSeg::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // Down is positive here, as the design measures it.
    double dy = -double(event->pixelDelta().y());
    // Without pixel deltas, one notch is 120 units: at three lines a notch it counts as 60 px, a
    // volume step of 0.1.
    if (dy == 0) dy = -double(event->angleDelta().y()) / 120.0 * QApplication::wheelScrollLines() * kWheelLinePx;
    if (dy == 0) return;
    app_.setVolume(app_.volume() - dy / kWheelPxPerVolume);
}

void VolumeSeg::hideEvent(QHideEvent*)
{
    // A hidden widget may get no release, so the press is dropped here and the tile heads back to
    // rest.
    pressed_ = false;
    setDragging(false);
    setHovered(false);
}

bool VolumeSeg::event(QEvent* event)
{
    // The grab was taken away mid-drag: the drag is cancelled.
    if (event->type() == QEvent::UngrabMouse) {
        // The volume set so far stays; only the gesture ends, so later moves no longer change it.
        pressed_ = false;
        setDragging(false);
    }
    return QWidget::event(event);
}

/*
 * Sizes, animates and paints the turned cover. setTrack() feeds two animations: covers_ swaps
 * images by key, and scale_ shrinks the cover while paused. Both lead to paintEvent(), which draws
 * each shown cover live while something moves and otherwise copies one cached picture. Painting,
 * hit testing and the widget's mask all derive from ArtGeometry and transformAt(), so a change to
 * either moves them together. arts_ holds the image of each cover still shown, under the same key
 * as its covers_ entry.
 */
#include "pages/now_playing/art.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "pages/now_playing/theme_now_playing_tokens.h"
#include "state/app_state.h"
#include "ui/cover.h"
#include "ui/device_pixels.h"
#include "ui/kept_picture.h"
#include "ui/menu.h"
#include "ui/shadow_painter.h"
#include "ui/track_menu.h"

namespace now_playing {

namespace now_playing_look = theme::now_playing;

namespace {

// The width the turned cover takes per side, beyond its part cut off at the right.
double widthShare()
{
    const double tilt = ArtGeometry::kTilt * std::numbers::pi / 180.0;
    // Pixels of view width used per pixel of side, about 0.98. The first term is half the width of
    // the turned square's bounding box. The second is the distance from the square's centre to the
    // view's right edge: of() lets the square stick out by 2/29 of its side, and 1/2 - 2/29 =
    // 25/58.
    return 0.5 * (std::cos(tilt) + std::sin(tilt)) + 25.0 / 58.0;
}

QString keyOf(const QString& url) { return QStringLiteral("cover-") + url; }

}  // namespace

ArtGeometry ArtGeometry::of(QSizeF view)
{
    const double w = view.width();
    const double h = view.height();
    // The floors here and below keep both rooms positive in a small view; kMinSide may then still
    // exceed them.
    const double a = std::max(w - 856, 160.0);
    const double b = std::max(h - kTopRoom - kBottomRoom, 200.0);
    // In a 1600 × 900 view a is 744 and b is 710; the width would allow about 759 but the height
    // only 0.83 × 710 = 589.3, which wins. The radius is then about 28.4 and the square ends about
    // 40.6 px beyond the right edge.
    const double s = std::clamp(std::min(a / widthShare(), 0.83 * b), kMinSide, kMaxSide);
    ArtGeometry g;
    g.side = s;
    g.radius = std::clamp(s * 7.0 / 145.0, 20.0, 44.0);
    // Centres the square between the top and bottom rooms.
    const double top = b / 2 + kTopRoom - s / 2;
    const double right = w + s * 2.0 / 29.0;
    g.rect = QRectF(right - s, top, s, s);
    return g;
}

Art::Art(AppState& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      covers_(this,
              {.durationMs = now_playing_look::coverSwapMs,
               .in = motion::Curve::easeOutCubic(),
               .out = motion::Curve::linear(),
               .transition =
                   [](double t, bool, QSizeF) {
                       // The turn and slide are not part of this look; paintCover() derives them
                       // from the entry's value.
                       return motion::SwitchLook{t, {}, 1.0};
                   }},
              [this] {
                  // Drop the images of the covers that have left.
                  for (auto it = arts_.begin(); it != arts_.end();) {
                      bool shown = false;
                      for (const auto& entry : covers_.shown(QSizeF(size()))) shown = shown || entry.key == it.key();
                      // erase() returns the following entry, so the loop must not advance again
                      // after it.
                      it = shown ? std::next(it) : arts_.erase(it);
                  }
                  update();
              }),
      scale_(this, 1.0)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

Art::~Art() = default;

void Art::setTrack(const data::Track& track, bool playing)
{
    const bool first = !built_;
    built_ = true;
    // The first call has to pass even when the image URL is empty and so equals the initial url_.
    if (first || track.imageUrl != url_) {
        url_ = track.imageUrl;
        const QString key = keyOf(url_);
        // A cover that is still leaving keeps its entry, so switching back to it reuses the loaded
        // image.
        if (!arts_.contains(key)) {
            auto art = std::make_shared<CoverArt>(this);
            art->setUrl(url_);
            // Stored before show(), so the image can be found as soon as the switcher reports the
            // key.
            arts_.insert(key, art);
        }
        // The entries are painted by paintEvent, which knows each one's turn.
        covers_.show(
            key, [](QPainter&, const QRectF&) {}, !first);
    }
    if (first) {
        playing_ = playing;
        // Set outright: the view opens at its size instead of springing to it.
        scale_.set(playing ? 1.0 : kPausedScale);
    } else if (playing != playing_) {
        playing_ = playing;
        scale_.animateTo(playing ? 1.0 : kPausedScale, now_playing_look::pauseMs,
                         SpringCurve{now_playing_look::pauseBounce});
    }
}

QTransform Art::transformAt(double t, double scale) const
{
    const ArtGeometry g = geometryNow();
    const QPointF centre = g.rect.center();
    QTransform transform;
    // Qt applies these to a point in reverse order: the centre moves to the origin, then come
    // scale and turn, then the move back plus the slide. Scaling and turning thus leave the centre
    // in place. At t = 0.5 the cover is turned 9° and moved 40 px.
    transform.translate(centre.x() + slideAt(t), centre.y());
    transform.rotate(tiltAt(t));
    transform.scale(scale, scale);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

bool Art::imageLoaded() const
{
    const auto art = arts_.value(covers_.currentKey());
    return art && art->slot().state() == ImageSlot::State::loaded;
}

bool Art::hits(QPointF point) const
{
    bool ok = false;
    // Takes the point back into the unturned square, where a plain rectangle test is enough; the
    // rounded corners count as part of the cover.
    const QTransform inverse = transformAt(1.0).inverted(&ok);
    return ok && geometryNow().rect.contains(inverse.map(point));
}

QRectF Art::drawnBounds(double t, double scale) const
{
    const ArtGeometry g = geometryNow();
    const QRectF shadow = theme::shadowBounds(g.rect, now_playing_look::coverShadow);
    return transformAt(t, scale).mapRect(shadow.isEmpty() ? g.rect : g.rect.united(shadow));
}

QPolygonF Art::drawnShape(double t, double scale) const
{
    const ArtGeometry g = geometryNow();
    const QRectF shadow = theme::shadowBounds(g.rect, now_playing_look::coverShadow);
    return transformAt(t, scale).map(QPolygonF(shadow.isEmpty() ? g.rect : g.rect.united(shadow)));
}

QRegion Art::reach() const
{
    // A cover between the ends of its entrance lies within their shapes. The
    // spring back from a pause may overshoot full size, never by more than
    // the whole swing.
    const double largest = 2.0 - kPausedScale;
    const QPolygonF entering = drawnShape(0.0, largest);
    const QPolygonF resting = drawnShape(1.0, largest);
    const QRectF bounds = entering.boundingRect().united(resting.boundingRect()).intersected(QRectF(rect()));
    if (bounds.isEmpty()) return {};
    // Bands as wide as the turned shapes within them: the view's rectangle
    // would take in much of the panes on the left.
    constexpr int kBands = 12;
    QRegion region;
    const double step = bounds.height() / kBands;
    for (int i = 0; i < kBands; ++i) {
        const QRectF band(bounds.left(), bounds.top() + i * step, bounds.width(), step);
        QRectF covered;
        for (const QPolygonF& shape : {entering, resting}) {
            const QPolygonF part = shape.intersected(QPolygonF(band));
            if (!part.isEmpty()) covered = covered.united(part.boundingRect());
        }
        // The extra pixel per side leaves room for antialiased edges.
        if (!covered.isEmpty()) region += covered.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    return region.intersected(rect());
}

void Art::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // In Qt a mask limits mouse events as well as painting, so clicks beside the cover reach the
    // widgets beneath.
    setMask(reach());
}

void Art::paintCover(QPainter& painter, const QString& key, double t) const
{
    const auto art = arts_.value(key);
    if (!art) return;
    const ArtGeometry g = geometryNow();
    // Combined with the painter's transform, not replacing it: paintAtRest() has already shifted
    // its painter to the picture's corner. The change stays on the painter, so a caller that draws
    // several covers has to save and restore around it.
    painter.setTransform(transformAt(t), true);
    theme::drawShadow(painter, g.rect, g.radius, now_playing_look::coverShadow);
    art->paint(painter, g.rect, g.radius);
}

void Art::paintAtRest(QPainter& painter, const QRegion& area, const QString& key)
{
    const auto art = arts_.value(key);
    if (!art) return;
    const double ratio = device_pixels::ratioOf(painter);
    const QRectF bounds = drawnBounds(1.0);
    // Whole device pixels around the drawn cover, so the copy is not resampled.
    const QRect pixels(QPoint(int(std::floor(bounds.left() * ratio)), int(std::floor(bounds.top() * ratio))),
                       QPoint(int(std::ceil(bounds.right() * ratio)), int(std::ceil(bounds.bottom() * ratio))));
    // Back in logical pixels. At ratio 1.5 a left edge of 100.5 is device pixel 150.75, floored to
    // 150, which gives 100.
    const QPointF at(pixels.left() / ratio, pixels.top() / ratio);
    const QRegion reached = area.intersected(QRectF(at, QSizeF(pixels.size()) / ratio).toAlignedRect());
    if (reached.isEmpty()) return;
    const ImageSlot& slot = art->slot();
    // Names everything the picture depends on, so a newly arrived image, a resize, another pause
    // scale or another screen ratio redraws it. The corner needs no part of its own, as it follows
    // from size, scale and ratio.
    const QString look = QStringLiteral("%1|%2|%3|%4x%5|%6|%7")
                             .arg(key)
                             .arg(int(slot.state()))
                             .arg(slot.pixmap().cacheKey())
                             .arg(width())
                             .arg(height())
                             .arg(scale_.value())
                             .arg(ratio);
    if (rest_.picture.isNull() || rest_.look != look) {
        rest_.look = look;
        rest_.at = at;
        rest_.picture = drawnPicture(pixels.size(), ratio, [&](QPainter& p) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.translate(-at);
            paintCover(p, key, 1.0);
        });
    }
    // One plain copy per rectangle: Qt copies under a clip of several
    // rectangles line by line, on its pool threads.
    if (reached.rectCount() == 1) {
        painter.drawPixmap(rest_.at, rest_.picture);
        return;
    }
    // The rectangles of a QRegion do not overlap, so the translucent shadow is blended once per
    // pixel.
    for (const QRect& part : reached) {
        painter.setClipRect(part);
        painter.drawPixmap(rest_.at, rest_.picture);
    }
}

void Art::paintEvent(QPaintEvent* event)
{
    if (width() < 1 || height() < 1) return;
    const QList<motion::KeyedSwitcher::Shown> shown = covers_.shown(QSizeF(size()));
    QPainter painter(this);
    // The panes beside the cover repaint many times a second and with them
    // what lies beneath: a cover at rest is copied from a picture, and only
    // where the paint reaches it.
    if (shown.size() == 1 && shown.front().value >= 1 && shown.front().look.opacity >= 1 && !scale_.running()) {
        paintAtRest(painter, event->region(), shown.front().key);
        return;
    }
    // Frees the picture while covers move; the first paint at rest draws it anew.
    rest_ = RestPicture{};
    const QRectF reach = drawnBounds(0.0).united(drawnBounds(1.0));
    if (!event->rect().intersects(reach.toAlignedRect())) return;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (const motion::KeyedSwitcher::Shown& entry : shown) {
        const double t = std::clamp(entry.value, 0.0, 1.0);
        const double opacity = std::clamp(entry.look.opacity, 0.0, 1.0);
        if (opacity <= 0) continue;
        painter.save();
        painter.setOpacity(opacity);
        paintCover(painter, entry.key, t);
        painter.restore();
    }
}

void Art::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press brings the release here as well; an ignored one goes on to the parent
    // widget.
    rightPressed_ = event->button() == Qt::RightButton && hits(event->position());
    if (rightPressed_) {
        event->accept();
        return;
    }
    event->ignore();
}

void Art::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the press had to hit the cover: the release opens the menu wherever the pointer is by
    // then.
    if (!rightPressed_ || event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    rightPressed_ = false;
    event->accept();
    // With neither a named track nor a queue there is no menu to open.
    if (app_.track().name.isEmpty() && !app_.hasQueue()) return;
    menu::showMenu(this, mapTo(window(), event->position().toPoint()), menus::trackMenu(this, app_, app_.track()));
}

}  // namespace now_playing

#include "pages/library/album_shelf.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

#include "core/background_release.h"
#include "core/pool_work.h"
#include "pages/library/center_shelf.h"
#include "pages/library/shelf_item.h"
#include "pages/library/shelf_shadow.h"
#include "pages/library/theme_shelf_tokens.h"
#include "ui/device_pixels.h"
#include "ui/fade_in.h"
#include "ui/motion.h"
#include "ui/tap.h"

namespace library {

namespace {

// The fades into the background at both edges; the pointer passes through.
class EdgeFades : public QWidget {
public:
    explicit EdgeFades(AlbumShelf* shelf) : QWidget(shelf), shelf_(shelf)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (width() < 1 || height() < 1) return;
        QPainter p(this);
        const double ratio = device_pixels::ratioOf(p);
        const double w = std::min(AlbumShelf::kEdgeFade * shelf_->scale(), width() / 2.0);
        const QColor bg = QColor::fromRgba(theme::P.bg);
        // Both fades are drawn once per size and copied on every step of the
        // shelf: gradients this large are filled on worker threads. The
        // gradient runs across, the same on every row, so a band of a few
        // rows is made and copied down the height: a picture of the whole
        // height costs the first frame its fresh pages.
        const int rows = int(std::ceil(height() * ratio));
        const QSize pixels(int(std::ceil(w * ratio)), std::min(rows, kFadeBandRows));
        if (pixels.isEmpty()) return;
        if (left_.size() != pixels || left_.devicePixelRatio() != ratio || bg != bg_ || w != w_) {
            const QColor clear = theme::withAlpha(bg, 0);
            // The gradient runs across: one row is filled and copied down.
            const auto strip = [&](double from, double to) {
                QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
                picture.fill(theme::colors::clear);
                {
                    QPainter q(&picture);
                    QLinearGradient g(from * ratio, 0, to * ratio, 0);
                    g.setColorAt(0, bg);
                    g.setColorAt(1, clear);
                    q.fillRect(QRect(0, 0, pixels.width(), 1), g);
                }
                const qsizetype row = qsizetype(pixels.width()) * 4;
                for (int y = 1; y < pixels.height(); ++y)
                    std::memcpy(picture.scanLine(y), picture.constScanLine(0), row);
                picture.setDevicePixelRatio(ratio);
                return QPixmap::fromImage(std::move(picture));
            };
            left_ = strip(0, w);
            right_ = strip(w, 0);
            bg_ = bg;
            w_ = w;
        }
        const QPointF right = device_pixels::onPixels(QPointF(width() - w, 0), ratio);
        for (int y = 0; y < rows; y += pixels.height()) {
            const QRectF band(0, 0, pixels.width(), std::min(pixels.height(), rows - y));
            p.drawPixmap(QPointF(0, y / ratio), left_, band);
            p.drawPixmap(right + QPointF(0, y / ratio), right_, band);
        }
    }

private:
    // Device rows of the fades' pictures.
    static constexpr int kFadeBandRows = 64;

    AlbumShelf* shelf_;
    QPixmap left_;
    QPixmap right_;
    QColor bg_;
    double w_ = 0;
};

}  // namespace

AlbumShelf::AlbumShelf(AppState& app, Handlers handlers, QWidget* parent)
    : QWidget(parent), app_(app), handlers_(std::move(handlers)), fades_(new EdgeFades(this)), budget_(this, [this] {
          update();
      })
{
    setAttribute(Qt::WA_TranslucentBackground);
}

AlbumShelf::~AlbumShelf()
{
    if (entranceListener_ && entranceTicker_) entranceTicker_->unlisten(entranceListener_);
}

void AlbumShelf::setAlbums(QList<data::Album> albums, int current)
{
    setList(makeShelfList(std::move(albums), seen()), current);
}

ShelfSeen AlbumShelf::seen() const { return {ids_, known_, lists_}; }

void AlbumShelf::setList(ShelfList list, int current)
{
    if (list.after != lists_) list = makeShelfList(std::move(list.albums), seen());
    ++lists_;
    // What is replaced, and maybe the last share of its albums, is freed on a
    // pool thread, in one task.
    auto replaced =
        std::make_pair(std::exchange(albums_, std::move(list.albums)), std::exchange(row_, std::move(list.row)));
    // The same albums in the same order (a rescan that changed a few of
    // them) keep their ids and entrances.
    if (list.sameIds) {
        async::releaseInBackground(std::move(replaced));
    } else {
        async::releaseInBackground(std::make_tuple(std::move(replaced), std::exchange(ids_, std::move(list.ids)),
                                                   std::exchange(indexOf_, std::move(list.indexOf)),
                                                   std::exchange(known_, std::move(list.known)),
                                                   std::exchange(fresh_, std::move(list.fresh))));
        if (!fresh_.isEmpty()) {
            entranceStartMs_ = motion::clock().nowMs();
            entranceCurrent_ = current;
            entrancesEndMs_ = entranceStartMs_ + kRiseMaxDelayMs + theme::rise::riseMs;
        }
    }
    // Items whose album went away, and records that changed.
    for (auto it = items_.begin(); it != items_.end();) {
        const auto index = indexOf_.constFind(it.key());
        if (index == indexOf_.cend()) {
            dropItem(it.value());
            it = items_.erase(it);
            continue;
        }
        it.value()->setAlbum(albums_.at(*index));
        ++it;
    }
    followEntrances();
    relayout();
}

AlbumShelf::Entrance AlbumShelf::entranceOf(int index) const
{
    if (index >= fresh_.size() || !fresh_.at(index)) return {};
    return {entranceStartMs_, std::min(std::abs(index - entranceCurrent_) * kRiseStepMs, kRiseMaxDelayMs)};
}

void AlbumShelf::setPosition(double position, bool settled, int target)
{
    if (position == position_ && settled == settled_ && target == target_) return;
    position_ = position;
    settled_ = settled;
    target_ = target;
    relayout();
}

void AlbumShelf::setScale(double scale)
{
    if (scale == scale_) return;
    scale_ = scale;
    fades_->update();
    relayout();
}

ShelfItem* AlbumShelf::itemAt(int index) const
{
    if (index < 0 || index >= ids_.size()) return nullptr;
    return items_.value(ids_[index]);
}

QList<int> AlbumShelf::shownIndexes() const
{
    QList<int> shown;
    for (auto it = items_.cbegin(); it != items_.cend(); ++it) shown.append(indexOf_.value(it.key()));
    std::sort(shown.begin(), shown.end());
    return shown;
}

void AlbumShelf::followEntrances()
{
    if (motion::clock().nowMs() >= entrancesEndMs_) {
        // Every album has risen in.
        if (!fresh_.isEmpty()) async::releaseInBackground(std::exchange(fresh_, {}));
        if (entranceListener_ && entranceTicker_) entranceTicker_->unlisten(entranceListener_);
        entranceListener_ = 0;
        entranceTicker_ = nullptr;
        return;
    }
    if (entranceListener_) return;
    // A tab body is made before it joins the window, so the ticker is the
    // one of the window the shelf is in now and is kept for the unlisten.
    entranceTicker_ = motion::Ticker::of(this);
    entranceListener_ = entranceTicker_->listen([this](qint64) {
        relayout();
        followEntrances();
    });
}

ShelfItem* AlbumShelf::makeItem(int index)
{
    // Making an item widget (and deleting it when its album leaves) costs a
    // good part of a frame in which many albums pass: a spare one is shown
    // with the album instead.
    ShelfItem* item = nullptr;
    if (!spares_.isEmpty()) {
        item = spares_.takeLast();
        item->showAlbum(albums_.at(index));
        item->raise();
    } else {
        item = new ShelfItem(app_, albums_.at(index), this);
        item->setPictureBudget(&budget_);
        item->installEventFilter(this);
    }
    const QString id = ids_[index];
    item->setOnTap([this, id] {
        const auto at = indexOf_.constFind(id);
        if (at != indexOf_.cend() && handlers_.tap) handlers_.tap(*at);
    });
    items_.insert(id, item);
    item->show();
    fades_->raise();
    return item;
}

void AlbumShelf::dropItem(ShelfItem* item)
{
    if (spares_.size() >= kSpareItems) {
        delete item;
        return;
    }
    item->hide();
    item->dropPictures();
    spares_.append(item);
}

void AlbumShelf::relayout()
{
    shadows_.clear();
    const int n = int(albums_.size());
    const double s = scale_;
    if (n == 0 || width() < 1 || height() < 1 || s <= 0) {
        qDeleteAll(items_);
        items_.clear();
        update();
        return;
    }
    const QSizeF box(width() / s, height() / s);
    const ShelfRow::InView view = row_.inView(position_, box);
    const auto inView = [&](int i) { return i >= view.first && i < view.first + view.rects.size(); };
    // The items of albums that left go first, so albums coming in the same
    // step may take them.
    for (auto it = items_.begin(); it != items_.end();) {
        if (const auto index = indexOf_.constFind(it.key()); index != indexOf_.cend() && inView(*index)) {
            ++it;
            continue;
        }
        dropItem(it.value());
        it = items_.erase(it);
    }
    const qint64 now = motion::clock().nowMs();
    for (int k = 0; k < view.rects.size(); ++k) {
        const int i = view.first + k;
        const QRectF& r = view.rects[k];
        const QString& id = ids_[i];
        ShelfItem* item = items_.value(id);
        if (!item) item = makeItem(i);
        const Entrance entrance = entranceOf(i);
        const fade_in::Frame frame = fade_in::frameAt(double(now - entrance.startMs), entrance.delayMs, kRise);
        const double f = shelfFocus(i, position_);
        const QRectF real(r.left() * s, (r.top() + frame.dy) * s, r.width() * s, r.height() * s);
        item->place(real, f, s, frame.opacity, settled_, i == target_);
        if (f > 0.01) shadows_.append({real.adjusted(8 * f * s, 0, -8 * f * s, 0), f, frame.opacity});
    }
    update();
}

namespace {

// Copies the part of the source at `from` (device px) to the device
// rectangle `to`, leaving out what falls in `hidden`: plain copies onto
// whole device pixels, which the painter neither scales nor clips.
void copyOutside(QPainter& p, const QImage& source, QPoint from, QRect to, const QRect& hidden, double ratio)
{
    const auto copy = [&](const QRect& part) {
        if (part.isEmpty()) return;
        const QRect in(from + (part.topLeft() - to.topLeft()), part.size());
        p.drawImage(QPointF(part.topLeft()) / ratio, source, QRectF(in));
    };
    const QRect cut = to.intersected(hidden);
    if (cut.isEmpty()) {
        copy(to);
        return;
    }
    copy(QRect(QPoint(to.left(), to.top()), QPoint(to.right(), cut.top() - 1)));
    copy(QRect(QPoint(to.left(), cut.bottom() + 1), QPoint(to.right(), to.bottom())));
    copy(QRect(QPoint(to.left(), cut.top()), QPoint(cut.left() - 1, cut.bottom())));
    copy(QRect(QPoint(cut.right() + 1, cut.top()), QPoint(to.right(), cut.bottom())));
}

}  // namespace

void AlbumShelf::paintEvent(QPaintEvent*)
{
    // The albums paint after the shelf.
    budget_.newFrame(settled_ ? kPicturesPerFrame : kPicturesPerMovingFrame);
    if (shadows_.isEmpty()) return;
    // Albums not risen in yet cast nothing.
    if (std::none_of(shadows_.cbegin(), shadows_.cend(), [](const Shadow& sh) { return sh.focus * sh.opacity > 0; }))
        return;
    QPainter p(this);
    const double s = scale_;
    const double ratio = p.deviceTransform().m11() > 0 ? p.deviceTransform().m11() : devicePixelRatioF();
    // A shadow of another scale or ratio is made on a pool thread, not in the
    // turn that brought the shelf (a new library, a new size): blurring it
    // takes longer than a frame.
    if (!shelf_shadow::ready(s, ratio)) {
        if (!shadowPending_) {
            shadowPending_ = true;
            async::workThenDeliver([s, ratio] { return shelf_shadow::make(s, ratio); },
                                   [self = QPointer<AlbumShelf>(this), s, ratio](QImage made) {
                                       if (!shelf_shadow::ready(s, ratio))
                                           shelf_shadow::keep(s, ratio, std::move(made));
                                       if (!self) return;
                                       self->shadowPending_ = false;
                                       self->update();
                                   });
        }
        return;
    }
    const QImage& picture = shelf_shadow::picture(s, ratio);
    const double reach = shelf_shadow::kReach * s;
    const double corner = (theme::shelf::radiusGrowth + theme::shelf::radiusBase) * s;
    // The shadow at full focus in nine parts: its corners as they are, its
    // edges (the same all along between the corners) cut to length, so an
    // album of any width casts it with copies alone; past the corners' reach
    // along an edge nothing changes. The middle is under the album.
    const int pw = picture.width();
    const int ph = picture.height();
    const int k = shelf_shadow::rim(picture.size(), s, ratio);
    const auto onGrid = [ratio](double v) { return int(std::lround(v * ratio)); };
    for (const Shadow& shadow : shadows_) {
        const double f = shadow.focus;
        if (f * shadow.opacity <= 0) continue;
        const QRectF area = shadow.box.adjusted(-reach, -reach, reach, reach).translated(0, kShadowDrop * f * s);
        const QRect to(QPoint(onGrid(area.left()), onGrid(area.top())),
                       QPoint(onGrid(area.right()) - 1, onGrid(area.bottom()) - 1));
        if (to.isEmpty()) continue;
        // The album covers the middle of its shadow: only the rim is drawn.
        const QRectF inner = shadow.box.adjusted(corner, corner, -corner, -corner);
        const QRect hidden(QPoint(onGrid(inner.left()), onGrid(inner.top())),
                           QPoint(onGrid(inner.right()) - 1, onGrid(inner.bottom()) - 1));
        const int left = std::min(k, to.width() / 2);
        const int right = std::min(k, to.width() - left);
        const int top = std::min(k, to.height() / 2);
        const int bottom = std::min(k, to.height() - top);
        const int xs[3] = {to.left(), to.left() + left, to.right() + 1 - right};
        const int ws[3] = {left, to.width() - left - right, right};
        const int ys[3] = {to.top(), to.top() + top, to.bottom() + 1 - bottom};
        const int hs[3] = {top, to.height() - top - bottom, bottom};
        const int sx[3] = {0, k, pw - right};
        const int sy[3] = {0, k, ph - bottom};
        p.save();
        // It rises and fades in with its album.
        p.setOpacity(f * shadow.opacity);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                if (row == 1 && col == 1) continue;
                copyOutside(p, picture, QPoint(sx[col], sy[row]), QRect(xs[col], ys[row], ws[col], hs[row]), hidden,
                            ratio);
            }
        p.restore();
    }
}

void AlbumShelf::resizeEvent(QResizeEvent*)
{
    fades_->setGeometry(rect());
    relayout();
}

void AlbumShelf::pressAt(QWidget* target, double x)
{
    pressTarget_ = target;
    pressed_ = true;
    pressX_ = x;
}

bool AlbumShelf::moveTo(double x)
{
    if (!pressed_) return false;
    const qint64 now = motion::clock().nowMs();
    if (dragging_) {
        if (handlers_.dragMove) handlers_.dragMove(x / scale_, now);
        return true;
    }
    if (std::abs(x - pressX_) <= kDragSlop) return false;
    // The press is the drag's now: what it went down on is not tapped. A
    // release far outside ends its press without a tap.
    if (auto* tap = qobject_cast<Tap*>(pressTarget_.data()); tap && tap->pressed()) {
        const QPointF away(-1e6, -1e6);
        QMouseEvent release(QEvent::MouseButtonRelease, away, tap->mapToGlobal(away), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        cancelling_ = true;
        QCoreApplication::sendEvent(tap, &release);
        cancelling_ = false;
    }
    dragging_ = true;
    grabMouse();
    if (handlers_.dragStart) handlers_.dragStart(x / scale_, now);
    return true;
}

void AlbumShelf::endDrag(bool cancelled)
{
    const bool wasDragging = dragging_;
    pressed_ = false;
    dragging_ = false;
    pressTarget_ = nullptr;
    if (!wasDragging) return;
    if (mouseGrabber() == this) releaseMouse();
    if (cancelled) {
        if (handlers_.dragCancel) handlers_.dragCancel();
    } else if (handlers_.dragEnd) {
        handlers_.dragEnd(motion::clock().nowMs());
    }
}

bool AlbumShelf::eventFilter(QObject* watched, QEvent* event)
{
    if (cancelling_) return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::ChildAdded: {
            // The buttons a face-out album makes take drags as well.
            if (QObject* child = static_cast<QChildEvent*>(event)->child()) child->installEventFilter(this);
            break;
        }
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) pressAt(widget, mapFromGlobal(e->globalPosition()).x());
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if ((e->buttons() & Qt::LeftButton) && moveTo(mapFromGlobal(e->globalPosition()).x())) return true;
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton || !pressed_) break;
            if (dragging_) {
                endDrag(false);
                return true;
            }
            pressed_ = false;
            break;
        }
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void AlbumShelf::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton) pressAt(this, event->position().x());
}

void AlbumShelf::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (event->buttons() & Qt::LeftButton) moveTo(event->position().x());
}

void AlbumShelf::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton) endDrag(false);
}

void AlbumShelf::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    endDrag(true);
}

}  // namespace library

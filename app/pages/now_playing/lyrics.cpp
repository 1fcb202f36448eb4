#include "pages/now_playing/lyrics.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "core/pool_work.h"
#include "pages/now_playing/scroll_input.h"
#include "pages/now_playing/theme_lyrics_tokens.h"
#include "state/app_state.h"
#include "ui/motion.h"
#include "ui/state_binding.h"
#include "ui/strip_paint.h"

namespace now_playing {

namespace lyrics_look = theme::lyrics;

namespace {

// How far a trackpad pan moves the column per pixel of finger movement.
constexpr double kPanFactor = -2;

// A song's lyric is measured on the spot, so it shows in the first frame; a
// longer one is measured on the pool, so that no lyric holds up the window.
constexpr qsizetype kMeasuredOnTheSpotLines = 250;
constexpr qsizetype kMeasuredOnTheSpotChars = 20000;

// When the view jumps by fewer lines than this, every line between where it
// was and where it goes gets a row and glides through the view; on a longer
// jump they would cross it within a frame, and only the lines near either end
// get one.
constexpr qsizetype kRowsInFlight = 400;

const motion::Curve& followCurve()
{
    static const motion::Curve curve(SpringCurve{lyrics_look::followBounce});
    return curve;
}
const motion::Curve& easeOut()
{
    static const motion::Curve curve = motion::Curve::easeOutCubic();
    return curve;
}
const motion::Curve& linear()
{
    static const motion::Curve curve = motion::Curve::linear();
    return curve;
}

}  // namespace

Lyrics::Lyrics(AppState& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      binding_(new StateBinding(this, app, StateArea::lyrics | StateArea::queue, [this] { refresh(); })),
      state_(new LyricsState(LyricsState::Hooks{
                                 [this] { return scrollRange(); },
                                 [this] { rebuild(); },
                                 [this] { return isVisible(); },
                                 [this] { syncTicking(); },
                             },
                             this))
{
    setMouseTracking(true);
    binding_->refreshNow();
}

Lyrics::~Lyrics()
{
    dropMeasuring();
    state_->dispose();
    if (ticker_ && tickId_) ticker_->unlisten(tickId_);
}

void Lyrics::refresh()
{
    const QList<data::LyricLine> lines = app_.lyricLines();
    if (lines != lines_) {
        lines_ = lines;
        measureLines();
    }
    index_ = app_.lyricIndex();
    rebuild();
}

void Lyrics::onPosition()
{
    const qsizetype index = app_.lyricIndex();
    if (index == index_) return;
    index_ = index;
    rebuild();
}

void Lyrics::measureLines()
{
    dropMeasuring();
    qsizetype chars = 0;
    for (qsizetype i = 0; i < lines_.size() && i < kMeasuredOnTheSpotLines; ++i)
        chars += lines_.at(i).text.size() + lines_.at(i).translation.size();
    if (lines_.size() <= kMeasuredOnTheSpotLines && chars <= kMeasuredOnTheSpotChars) {
        column_ = std::make_shared<const LyricColumn>(lines_);
        return;
    }
    // The lines of the lyric before are not this track's: none show until
    // these are measured.
    column_.reset();
    auto job = std::make_shared<Measuring>();
    job->lines = lines_;
    measuring_ = job;
    QPointer<Lyrics> self(this);
    async::workThenDeliver([job] { return LyricColumn::measuredApart(job->lines, &job->dropped); },
                           [self, job](LyricColumn column) {
                               if (!self || self->measuring_ != job || job->dropped) return;
                               self->measuring_.reset();
                               self->column_ = std::make_shared<const LyricColumn>(std::move(column));
                               self->rebuild();
                           });
}

void Lyrics::dropMeasuring()
{
    if (measuring_) measuring_->dropped = true;
    measuring_.reset();
}

LyricsState::Range Lyrics::scrollRange() const
{
    const double start = placed_.has(index_) ? placed_.column->topOf(index_, -1) - bounds_.anchor : 0.0;
    return {start, bounds_.lower, bounds_.upper};
}

void Lyrics::rebuild()
{
    ++rebuilds_;
    const qsizetype count = rowCount();
    if (count == 0) {
        rows_.clear();
        placed_ = LyricPlacement{};
        setHovered(std::nullopt);
        updateInk();
        return;
    }
    // Lines are placed only once the pane has its height, so they do not
    // glide in from a layout at no size.
    if (height() < 1) return;

    const qint64 now = motion::clock().nowMs();
    index_ = std::clamp<qsizetype>(index_, 0, count - 1);
    bounds_ = LyricBounds::of(*column_, height());
    const bool manual = state_->manual();
    const LyricPlacement before = placed_;
    placed_ = LyricPlacement{column_, index_, manual, 0.0};
    placed_.offset = manual ? state_->manualOffset() : column_->topOf(index_, index_) - bounds_.anchor;

    int moveMs = lyrics_look::followMs;
    const motion::Curve* moveCurve = &followCurve();
    if (manual && now - state_->manualStart() < lyrics_look::manualEnterMs) {
        moveMs = lyrics_look::manualEnterMs;
        moveCurve = &easeOut();
    } else if (manual) {
        moveMs = state_->wheel() ? lyrics_look::wheelMs : 0;
        moveCurve = &linear();
    }

    rows_.erase(rows_.lower_bound(count), rows_.end());
    buildRowsNearTheView(before);
    for (auto& [i, row] : rows_) {
        row.setLine(lines_.at(i), column_->at(i));
        row.distance = placed_.distanceOf(i);
        row.current = i == index_ && !manual;
        row.manual = manual;
        row.hovered = hovered_ == i;
        const double top = placed_.topOf(i);
        // Lines far out of view keep no drawn images.
        if (top < -height() || top > 2 * height()) row.release();
        row.top.animateTo(top, moveMs, *moveCurve, now);
        row.opacity.animateTo(row.targetOpacity(), lyrics_look::opacityMs, linear(), now);
        row.emphasis.animateTo(placed_.emphasisOf(i), lyrics_look::emphasisMs, easeOut(), now);
        movesEnd_ = std::max({movesEnd_, row.top.end(), row.opacity.end(), row.emphasis.end()});
    }
    dropRowsAwayFromTheView(now);
    syncTicking();
    updateHover();
    updateInk();
}

void Lyrics::buildRowsNearTheView(const LyricPlacement& before)
{
    const double h = height();
    const auto [first, last] = placed_.linesWithin(-h, 2 * h);
    qsizetype from = first;
    qsizetype to = last;
    if (before.column) {
        // Where the view was: those lines glide from there to their new places.
        auto [shownFirst, shownLast] = before.linesWithin(-h, 2 * h);
        shownLast = std::min(shownLast, rowCount() - 1);
        if (shownFirst <= shownLast) {
            const qsizetype hullFrom = std::min(first, shownFirst);
            const qsizetype hullTo = std::max(last, shownLast);
            // The lines between cross the view on the way, unless the jump
            // is so long that they pass within a frame.
            if (hullTo - hullFrom < kRowsInFlight) {
                from = hullFrom;
                to = hullTo;
            }
        }
    }
    for (qsizetype i = from; i <= to; ++i) {
        if (rows_.count(i)) continue;
        LyricRow& row = rows_.try_emplace(i, lines_.at(i), column_->at(i)).first->second;
        if (!before.has(i)) {
            // A new line starts where it belongs.
            row.distance = placed_.distanceOf(i);
            row.manual = placed_.manual;
            row.top.set(placed_.topOf(i));
            row.opacity.set(row.targetOpacity());
            row.emphasis.set(placed_.emphasisOf(i));
            continue;
        }
        // A line that comes near the view starts where the layout before
        // put it, and moves on from there as the rows that were kept do.
        row.top.set(before.topOf(i));
        row.opacity.set(LyricRow::baseOpacity(before.distanceOf(i), before.manual));
        row.emphasis.set(before.emphasisOf(i));
    }
}

void Lyrics::dropRowsAwayFromTheView(qint64 nowMs)
{
    const double h = height();
    for (auto it = rows_.begin(); it != rows_.end();) {
        const LyricRow& row = it->second;
        const QRectF box = row.rectAt(nowMs);
        const bool away = box.bottom() < -h || box.top() > 2 * h;
        const bool moving = row.top.running(nowMs) || row.opacity.running(nowMs) || row.emphasis.running(nowMs);
        if (away && !moving && hovered_ != it->first && pressed_ != it->first)
            it = rows_.erase(it);
        else
            ++it;
    }
}

QRectF Lyrics::rowRect(qsizetype i) const
{
    if (const auto found = rows_.find(i); found != rows_.end()) return found->second.rectAt(motion::clock().nowMs());
    if (!placed_.has(i)) return {};
    return QRectF(0, placed_.topOf(i), kColumnWidth, placed_.heightOf(i));
}

std::optional<qsizetype> Lyrics::rowAt(QPointF point) const
{
    if (!rect().contains(point.toPoint())) return std::nullopt;
    const qint64 now = motion::clock().nowMs();
    for (const auto& [i, row] : rows_)
        if (row.rectAt(now).contains(point)) return i;
    return std::nullopt;
}

void Lyrics::syncTicking()
{
    const qint64 now = motion::clock().nowMs();
    const bool wanted = isVisible() && (state_->flinging() || now < movesEnd_);
    if (wanted && !tickId_) {
        ticker_ = motion::Ticker::of(this);
        tickId_ = ticker_->listen([this](qint64 at) { frame(at); });
    } else if (!wanted && tickId_) {
        if (ticker_) ticker_->unlisten(tickId_);
        tickId_ = 0;
    }
}

void Lyrics::frame(qint64 nowMs)
{
    if (state_->flinging()) state_->_onFling(double(nowMs - state_->flingStartMs()) / 1000.0);
    updateHover();
    if (!paintedLook_ || lookAt(nowMs) != *paintedLook_) updateInk();
    syncTicking();
    if (!tickId_) dropRowsAwayFromTheView(nowMs);
}

std::vector<std::pair<qsizetype, LyricRow::Look>> Lyrics::lookAt(qint64 nowMs) const
{
    std::vector<std::pair<qsizetype, LyricRow::Look>> look;
    const qreal ratio = devicePixelRatioF();
    const double h = height();
    for (const auto& [i, row] : rows_) {
        const QRectF box = row.rectAt(nowMs);
        if (box.bottom() >= -1 && box.top() <= h + 1) look.emplace_back(i, row.lookAt(nowMs, ratio));
    }
    return look;
}

QRegion Lyrics::inkAt(qint64 nowMs) const
{
    QRegion ink;
    const double h = height();
    for (const auto& [i, row] : rows_) {
        const QRectF box = row.rectAt(nowMs);
        if (box.bottom() < -1 || box.top() > h + 1) continue;
        // The texts' images have a pixel of room around them, and land on
        // whole device pixels.
        const int right = int(std::ceil(row.inkWidthAt(nowMs))) + 2;
        ink += QRect(QPoint(0, int(std::floor(box.top())) - 2), QPoint(right, int(std::ceil(box.bottom())) + 2));
    }
    return ink.intersected(rect());
}

void Lyrics::updateInk() { update(drawnInk_.united(inkAt(motion::clock().nowMs()))); }

void Lyrics::setHovered(std::optional<qsizetype> row)
{
    if (row == hovered_) return;
    const qint64 now = motion::clock().nowMs();
    const std::optional<qsizetype> before = hovered_;
    hovered_ = row;
    for (const std::optional<qsizetype>& i : {before, row}) {
        const auto found = i ? rows_.find(*i) : rows_.end();
        if (found == rows_.end()) continue;
        LyricRow& r = found->second;
        r.hovered = hovered_ == *i;
        r.opacity.animateTo(r.targetOpacity(), lyrics_look::opacityMs, linear(), now);
        movesEnd_ = std::max(movesEnd_, r.opacity.end());
    }
    if (row)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    syncTicking();
    updateInk();
}

void Lyrics::updateHover() { setHovered(pointer_ ? rowAt(*pointer_) : std::nullopt); }

void Lyrics::tap(qsizetype i)
{
    state_->_resume();
    app_.seekLyric(i);
}

void Lyrics::paintEvent(QPaintEvent* event)
{
    const qint64 now = motion::clock().nowMs();
    const QRegion ink = inkAt(now);
    if (ink.subtracted(event->region()).isEmpty()) {
        paintedLook_ = lookAt(now);
        drawnInk_ = ink;
    } else {
        paintedLook_.reset();
        drawnInk_ += ink;
    }
    if (rows_.empty() || width() < 1 || height() < 1) return;
    const double h = height();
    const QRectF shown = QRectF(event->rect()).adjusted(0, -1, 0, 1);
    QList<const LyricRow*> visible;
    for (const auto& entry : rows_) {
        const QRectF box = entry.second.rectAt(now);
        if (box.bottom() >= shown.top() && box.top() <= shown.bottom()) visible << &entry.second;
    }
    if (visible.isEmpty()) return;
    const auto inBand = [&](const LyricRow* row, const QRectF& band) {
        const QRectF box = row->rectAt(now);
        return box.bottom() >= band.top() && box.top() <= band.bottom();
    };
    const auto paintRows = [&](QPainter& painter, const QRectF& band) {
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.setClipRect(band);
        for (const LyricRow* row : visible)
            if (inBand(row, band)) row->paint(painter, now);
    };

    // The pane fades out towards both edges. Only the two edge bands go
    // through a masked layer, and only as wide as the lines in them; the
    // opaque middle is drawn directly, which keeps the per-frame cost to the
    // lines themselves. The bands meet on whole device pixels, so the lines
    // in a band stay sharp.
    const qreal ratio = devicePixelRatioF();
    const auto onPixels = [ratio](double y) { return std::round(y * ratio) / ratio; };
    const QRectF top(0, 0, width(), onPixels(lyrics_look::edgeTopStop * h));
    const QRectF middle(0, top.bottom(), width(), onPixels(lyrics_look::edgeBottomStop * h) - top.bottom());
    const QRectF bottom(0, middle.bottom(), width(), h - middle.bottom());
    QPainter painter(this);
    painter.save();
    paintRows(painter, middle.intersected(shown));
    painter.restore();
    int k = 0;
    for (const QRectF& edge : {top, bottom}) {
        QImage& layer = edgeLayers_[k++];
        if (!edge.intersects(shown) || edge.height() < 0.5) continue;
        double ink = 0;
        for (const LyricRow* row : visible)
            if (inBand(row, edge)) ink = std::max(ink, row->inkWidthAt(now));
        if (ink <= 0) continue;
        // A pixel of room on each side of a drawn text.
        const QRectF band(edge.topLeft(), QSizeF(std::min(edge.width(), std::ceil(ink) + 2), edge.height()));
        const QSize pixels(int(std::ceil(edge.width() * ratio)), int(std::ceil(edge.height() * ratio)));
        if (layer.size() != pixels) {
            layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            layer.setDevicePixelRatio(ratio);
        }
        {
            QPainter lp(&layer);
            lp.setCompositionMode(QPainter::CompositionMode_Source);
            lp.fillRect(QRectF(QPointF(0, 0), band.size()), lyrics_look::edgeClear);
            lp.setCompositionMode(QPainter::CompositionMode_SourceOver);
            lp.translate(-band.topLeft());
            paintRows(lp, band);
            lp.setClipping(false);
            QLinearGradient fade(0, band.top(), 0, band.bottom());
            const bool fadesIn = band.top() == 0;
            fade.setColorAt(0, fadesIn ? lyrics_look::edgeClear : lyrics_look::edgeOpaque);
            fade.setColorAt(1, fadesIn ? lyrics_look::edgeOpaque : lyrics_look::edgeClear);
            lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            theme::fillInStrips(lp, band, fade);
        }
        painter.drawImage(band.topLeft(), layer,
                          QRectF(0, 0, std::ceil(band.width() * ratio), std::ceil(band.height() * ratio)));
    }
}

void Lyrics::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

void Lyrics::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!position_) position_ = StateBinding::bindPosition(this, app_, [this](double) { onPosition(); });
    refresh();
}

void Lyrics::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    disconnect(position_);
    position_ = {};
    // A pane hidden by the view (not with a minimized window) starts afresh
    // when it is shown again.
    if (!event->spontaneous()) state_->reset();
    pointer_.reset();
    pressed_.reset();
    setHovered(std::nullopt);
    syncTicking();
}

void Lyrics::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (rowCount() == 0) return;
    const ScrollInput input = scrollInputOf(*event);
    switch (input.kind) {
        case ScrollInput::Kind::wheel: state_->wheelStep(input.dy); break;
        case ScrollInput::Kind::pan: state_->_pan(kPanFactor * input.dy); break;
        case ScrollInput::Kind::none: break;
    }
    if (input.panEnds) state_->_panEnd();
}

void Lyrics::mouseMoveEvent(QMouseEvent* event)
{
    pointer_ = event->position();
    updateHover();
}

void Lyrics::mousePressEvent(QMouseEvent* event)
{
    pointer_ = event->position();
    if (event->button() != Qt::LeftButton) return;
    pressed_ = rowAt(event->position());
}

void Lyrics::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const std::optional<qsizetype> pressed = std::exchange(pressed_, std::nullopt);
    const std::optional<qsizetype> released = rowAt(event->position());
    if (pressed && pressed == released) tap(*pressed);
}

void Lyrics::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    pointer_.reset();
    setHovered(std::nullopt);
}

}  // namespace now_playing

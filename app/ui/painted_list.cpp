/*
 * Paints a scrolling list of rows into one viewport and turns mouse events into hover, tap and
 * link callbacks. Painting, hit tests and the scroll range share one geometry, either a single row
 * height or a table of row offsets, shifted by the top inset and the scroll value. A paint finds
 * the rows in view, lays out the ones it draws, then fades them in, lays down a kept picture or
 * calls the delegate, and at its end drops what has left the view. The last pointer position is
 * stored, so that hover can be worked out again whenever rows move under a still mouse. Changed
 * rows must be announced through reset, updateRow or relayoutRow, because layouts and pictures are
 * cached by row index.
 */
#include "ui/painted_list.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "core/lifetime.h"
#include "ui/menu.h"
#include "ui/menu_owner.h"
#include "ui/no_bars.h"
#include "ui/painted_list_accessible.h"
#include "ui/theme_tokens.h"

namespace {

// How many pictures beyond those of the rows in view wait for the rows coming in.
constexpr qsizetype kListSparePictures = 4;
// How many pictures a frame that follows the one before may make.
constexpr int kListPicturesPerFrame = 4;

}  // namespace

// An empty layout has no links, so such a row can be tapped only as a whole.
std::unique_ptr<RowLayout> PaintedListDelegate::layoutRow(int, QSizeF) { return std::make_unique<RowLayout>(); }

// A delegate that answers true to variableHeights must override this or supply rowOffsets;
// otherwise its rows take up no height at all.
double PaintedListDelegate::rowHeightAt(int) const { return 0; }

// The height is held at one or more because rowAtContentY divides by it.
PaintedList::PaintedList(double rowHeight, QWidget* parent)
    : QAbstractScrollArea(parent), rowHeight_(std::max(1.0, rowHeight))
{
    painted_list_accessible::install();
    theme::NoBars::apply(this);
    // Without tracking, moves arrive only while a button is down, and hover would not follow the
    // pointer.
    viewport()->setMouseTracking(true);
    // The rows paint over whatever lies beneath the list.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // A row keeps its highlight while the context menu it opened is shown.
    connect(&menu::menuOwner(), &menu::OwnerNotifier::changed, this, [this] {
        // The menu still belongs to this list, or no row is held, so nothing changes. Otherwise
        // menuRow_ is let go, and the signal is sent only if the row under the pointer differs
        // from the one that was held.
        if (menu::menuOwner().value() == this || menuRow_ < 0) return;
        const int previous = hoveredRow();
        const int row = menuRow_;
        menuRow_ = -1;
        updateRow(row);
        if (hoveredRow() != previous) emit hoveredRowChanged(previous, hoveredRow());
    });
}

PaintedList::~PaintedList()
{
    // The ticker's callback captures this, and the menu owner may point here, so both ties are cut
    // before the members go.
    stopFade();
    if (menu::menuOwner().value() == this) menu::menuOwner().setValue(nullptr);
}

void PaintedList::setDelegate(std::unique_ptr<PaintedListDelegate> delegate)
{
    // The old delegate dies here while its layouts are still cached; reset must follow at once to
    // drop them. A null delegate gives a list of no rows.
    delegate_ = std::move(delegate);
    reset();
}

void PaintedList::reset()
{
    offsets_.reset();
    if (delegate_ && delegate_->variableHeights()) {
        const int count = rowCount();
        offsets_ = delegate_->rowOffsets();
        // A ready table is taken only when it has one entry more than there are rows. Its values
        // are not checked: they must start at zero and never fall, since rowAtContentY searches
        // them by halving.
        if (!offsets_ || offsets_->size() != size_t(count) + 1) {
            std::vector<double> offsets(size_t(count) + 1);
            double y = 0;
            for (int i = 0; i < count; ++i) {
                offsets[size_t(i)] = y;
                // Negative heights count as zero, which keeps the table ascending. Heights 20, 0
                // and 30 give 0, 20, 20, 50.
                y += std::max(0.0, delegate_->rowHeightAt(i));
            }
            offsets[size_t(count)] = y;
            offsets_ = std::make_shared<const std::vector<double>>(std::move(offsets));
        }
    }
    // What is cached by row index goes before updateRange, because a shorter range can move the
    // scroll bar, and that calls setPointer, which may already lay out a new row.
    layouts_.clear();
    dropAllKept();
    hovered_ = hoveredLink_ = pressed_ = -1;
    menuRow_ = -1;
    stopFade();
    fadePending_ = true;
    updateRange();
    // Hover was cleared above without a signal; if a row now lies under the pointer, it is
    // announced here with -1 as the previous row.
    setPointer(pointer_);
    viewport()->update();
}

void PaintedList::resetInPlace()
{
    reset();
    // This works because reset only schedules a repaint: the flag is down again before paintEvent
    // can read it.
    fadePending_ = false;
}

void PaintedList::updateRow(int index)
{
    if (index < 0) return;
    // The kept picture must go, since a change in the row's content need not show in its RowLook.
    // An index of -1 is ignored above, so callers can pass "no row" unchecked.
    dropKept(index);
    viewport()->update(rowRect(index).toAlignedRect().adjusted(0, -int(fadeDy_) - 1, 0, 1));
}

void PaintedList::relayoutRow(int index)
{
    layouts_.remove(index);
    dropKept(index);
    // The new layout may have its links elsewhere, so the link under the pointer is looked up
    // again. When the result is the same, setHover repaints nothing, hence the updateRow that
    // follows.
    if (hovered_ == index) setPointer(pointer_);
    updateRow(index);
}

void PaintedList::setOnTap(std::function<void(int)> onTap) { onTap_ = std::move(onTap); }
void PaintedList::setOnDoubleTap(std::function<void(int)> onDoubleTap) { onDoubleTap_ = std::move(onDoubleTap); }
void PaintedList::setOnSecondaryTap(std::function<void(int, QPoint)> onSecondaryTap)
{
    onSecondaryTap_ = std::move(onSecondaryTap);
}
void PaintedList::setOnLinkTap(std::function<void(int, const QString&)> onLinkTap)
{
    onLinkTap_ = std::move(onLinkTap);
}

void PaintedList::setOnRowAction(std::function<void(int, RowAction)> onRowAction)
{
    onRowAction_ = std::move(onRowAction);
}

void PaintedList::setFadeIn(bool enabled, double dy, int stepMs)
{
    fadeEnabled_ = enabled;
    fadeDy_ = dy;
    fadeStepMs_ = stepMs;
    // Rows still rising jump to their final place, as rowFrame gives full opacity once no listener
    // is set.
    if (!enabled) stopFade();
}

void PaintedList::setContentInsets(double top, double bottom)
{
    topInset_ = std::max(0.0, top);
    bottomInset_ = std::max(0.0, bottom);
    updateRange();
    // The rows shift under a still pointer when the top inset changes.
    setPointer(pointer_);
    viewport()->update();
}

void PaintedList::setBackdrop(std::function<QColor()> backdrop)
{
    backdrop_ = std::move(backdrop);
    dropAllKept();
    viewport()->update();
}

// An empty table means rows of one height, and the geometry methods branch on that. A delegate
// with its own heights but no rows still has one entry, zero, so the two cases stay apart.
const std::vector<double>& PaintedList::offsets() const
{
    static const std::vector<double> none;
    return offsets_ ? *offsets_ : none;
}

double PaintedList::rowHeightOf(int index) const
{
    if (offsets().empty()) return rowHeight_;
    // With a table, an index outside the rows has no height; with one common height the index is
    // not checked.
    if (index < 0 || size_t(index) + 1 >= offsets().size()) return 0;
    return offsets()[size_t(index) + 1] - offsets()[size_t(index)];
}

double PaintedList::rowTop(int index) const
{
    if (offsets().empty()) return topInset_ + index * rowHeight_;
    // The clamp lets the row count itself through as an index, which gives the end of the last
    // row.
    const size_t at = size_t(std::clamp(index, 0, int(offsets().size()) - 1));
    return topInset_ + offsets()[at];
}

double PaintedList::contentHeight() const
{
    const double rows = offsets().empty() ? rowCount() * rowHeight_ : offsets().back();
    return topInset_ + rows + bottomInset_;
}

// Takes a position in the scrolled content, insets included, and gives -1 for either inset. With a
// top inset of 10 and rows of 40, y = 95 is 85 into the rows, which is row 2.
int PaintedList::rowAtContentY(double y) const
{
    const int count = rowCount();
    const double inRows = y - topInset_;
    if (count == 0 || inRows < 0) return -1;
    if (offsets().empty()) {
        const int row = int(std::floor(inRows / rowHeight_));
        return row < count ? row : -1;
    }
    if (inRows >= offsets().back()) return -1;
    // The last row that starts at or before the point (rows of no height skipped).
    const auto it = std::upper_bound(offsets().begin(), offsets().end(), inRows);
    // Stepping back from the first offset beyond the point gives the row. With offsets 0, 20, 20,
    // 50 and a point at 20, the search stops at entry 3 and the answer is row 2, not the empty row
    // 1.
    return std::clamp(int(it - offsets().begin()) - 1, 0, count - 1);
}

int PaintedList::rowCount() const { return delegate_ ? std::max(0, delegate_->rowCount()) : 0; }

int PaintedList::rowAt(QPoint viewportPos) const
{
    // While a button is held, moves can come from outside the viewport; adding the scroll value to
    // those could name a row that is not in view.
    if (viewportPos.x() < 0 || viewportPos.x() >= viewport()->width() || viewportPos.y() < 0 ||
        viewportPos.y() >= viewport()->height())
        return -1;
    return rowAtContentY(viewportPos.y() + verticalScrollBar()->value());
}

QRectF PaintedList::rowRect(int index) const
{
    return QRectF(0, rowTop(index) - verticalScrollBar()->value(), std::max(1, viewport()->width()),
                  rowHeightOf(index));
}

QPair<int, int> PaintedList::visibleRows() const
{
    const int count = rowCount();
    if (count == 0 || viewport()->height() <= 0) return {0, -1};
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    const double rowsEnd = contentHeight() - bottomInset_;
    // Nothing of the rows in view: all of it is inset.
    if (bottom <= topInset_ || top >= rowsEnd) return {0, -1};
    const int first = std::max(0, rowAtContentY(std::max(top, topInset_)));
    // The small step back keeps out a row that only begins at the lower edge: with rows of 40 and
    // a viewport of 80 at the top, the last row is 1, not 2.
    int last = rowAtContentY(std::min(bottom, rowsEnd) - 1e-6);
    if (last < 0) last = count - 1;
    return {first, std::max(first, last)};
}

// The row that owns the open menu wins over the one under the pointer. The signal follows this
// value, while link hits follow hovered_.
int PaintedList::hoveredRow() const { return menuRow_ >= 0 ? menuRow_ : hovered_; }

QString PaintedListDelegate::rowName(int) const { return {}; }

QString PaintedListDelegate::spanName(int, const RowLayout& layout, int span) const
{
    if (span < 0 || span >= layout.links.size()) return {};
    const LinkSegment& segment = layout.links[span].segment;
    return segment.isLink() ? segment.text : QString();
}

const RowLayout* PaintedList::layoutForRow(int index)
{
    // layoutOf does not check its index, so callers from outside come through here. The pointer is
    // good only until the layout is dropped: a row out of view loses it at the next paint.
    if (!delegate_ || index < 0 || index >= rowCount()) return nullptr;
    return layoutOf(index, std::max(1, viewport()->width()));
}

const RowLayout* PaintedList::layoutOf(int index, double width)
{
    // The cached layouts share one width, so the first request at another width empties the cache.
    // Kept pictures go too, since they were painted from those layouts.
    if (width != layoutWidth_) {
        layouts_.clear();
        dropAllKept();
        layoutWidth_ = width;
    }
    auto it = layouts_.find(index);
    if (it == layouts_.end()) {
        std::shared_ptr<RowLayout> layout = delegate_->layoutRow(index, QSizeF(width, rowHeightOf(index)));
        // A delegate may return null; an empty layout stands in so that callers can read links
        // without a check.
        if (!layout) layout = std::make_shared<RowLayout>();
        ++layoutsMade_;
        it = layouts_.insert(index, std::move(layout));
    }
    // The map holds shared pointers, so this address stays valid when other rows are added.
    return it->get();
}

void PaintedList::dropHiddenLayouts()
{
    // With nothing in view the range is 0 to -1, which no index falls into, so the whole cache is
    // emptied.
    const auto [first, last] = visibleRows();
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        if (it.key() < first || it.key() > last)
            it = layouts_.erase(it);
        else
            ++it;
    }
    recycleKept(first, last);
    // Enough spares stay for a frame of all new rows: a fling that jumps
    // allocates nothing.
    const qsizetype keep = std::max<qsizetype>(0, qsizetype(last - first + 1) + kListSparePictures - kept_.size());
    while (sparePictures_.size() > keep) sparePictures_.removeLast();
}

void PaintedList::recycleKept(int first, int last)
{
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (it.key() < first || it.key() > last) {
            if (!it->picture.isNull()) sparePictures_ << std::move(it->picture);
            it = kept_.erase(it);
        } else {
            ++it;
        }
    }
}

void PaintedList::dropKept(int index)
{
    const auto it = kept_.find(index);
    if (it == kept_.end()) return;
    if (!it->picture.isNull()) sparePictures_ << std::move(it->picture);
    kept_.erase(it);
}

void PaintedList::dropAllKept()
{
    kept_.clear();
    sparePictures_.clear();
}

void PaintedList::updateRange()
{
    const double content = contentHeight();
    QScrollBar* bar = verticalScrollBar();
    // The content height is rounded up so that the last fraction of a row can be reached: 1000.4
    // in a viewport of 300 gives a maximum of 701.
    bar->setRange(0, std::max(0, int(std::ceil(content)) - viewport()->height()));
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setSingleStep(std::max(1, int(std::round(rowHeight_))));
}

fade_in::Frame PaintedList::rowFrame(int index) const
{
    if (!fadeListen_ || index < fadeFirst_ || index > fadeLast_) return {1, 0};
    const int step = fadeStepMs_ >= 0 ? fadeStepMs_ : theme::rise::stepMs;
    // Delays grow from the first rising row up to the cap. With a step of 30 ms and a cap of 200,
    // the fourth row waits 90 ms and the tenth 200 instead of 270. Negative settings mean the
    // theme's values.
    const int delay =
        std::min((index - fadeFirst_) * step, fadeMaxDelayMs_ >= 0 ? fadeMaxDelayMs_ : theme::rise::maxDelayMs);
    return fade_in::frameAt(double(motion::clock().nowMs() - fadeStartMs_), delay, fadeDy_);
}

void PaintedList::startFade()
{
    // Cleared before the checks, so the decision is made once per reset even when nothing rises;
    // scrolling back to the top later does not start an entrance.
    fadePending_ = false;
    if (!fadeEnabled_) return;
    // Only when the list rests at its start inside surroundings that rest too:
    // rows reached by scrolling are simply there.
    if (verticalScrollBar()->value() != 0 || !fade_in::shouldAnimate(this)) return;
    const auto [first, last] = visibleRows();
    if (last < first) return;
    fadeFirst_ = first;
    fadeLast_ = last;
    fadeStartMs_ = motion::clock().nowMs();
    const int step = fadeStepMs_ >= 0 ? fadeStepMs_ : theme::rise::stepMs;
    const int total = std::min((last - first) * step, theme::rise::maxDelayMs) + theme::rise::riseMs;
    fadeTicker_ = motion::Ticker::of(this);
    fadeListen_ = fadeTicker_->listen([this, total](qint64 now) {
        // The repaint after the stop draws the rows in their final state.
        if (now - fadeStartMs_ >= total) stopFade();
        viewport()->update();
    });
}

void PaintedList::stopFade()
{
    // Can be called when nothing runs. The ticker is held by a QPointer, as it may be gone before
    // the list.
    if (fadeListen_ && fadeTicker_) fadeTicker_->unlisten(fadeListen_);
    fadeListen_ = 0;
    risePicture_ = QImage();
}

void PaintedList::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    updateRange();
}

void PaintedList::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    // A hidden list holds no pictures.
    dropAllKept();
}

void PaintedList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
    // The row under the pointer may differ at the new size, and its links may have moved with a
    // new width.
    setPointer(pointer_);
}

void PaintedList::scrollContentsBy(int, int)
{
    // The row under a resting pointer changes as the rows move beneath it.
    setPointer(pointer_);
    // The whole viewport is painted again rather than its pixels shifted; the kept pictures are
    // what makes this cheap.
    viewport()->update();
}

void PaintedList::paintEvent(QPaintEvent* event)
{
    const QSize size = viewport()->size();
    if (!delegate_ || size.width() < 1 || size.height() < 1) return;
    // Must come before the rows are drawn, because rowFrame depends on the start time and range
    // set here.
    if (fadePending_) startFade();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const auto [first, last] = visibleRows();
    // The pictures of rows gone from view serve the rows coming in.
    recycleKept(first, last);
    // Making a picture costs a little more than painting the row: a frame
    // that jumped (none of its rows was in view before) paints its rows as
    // they are, and the others make a few pictures each.
    // Those go first to the rows that stay in view longest: the rows
    // coming in at the edge the list scrolls towards.
    const bool continues = paintedLast_ >= paintedFirst_ && first <= paintedLast_ && last >= paintedFirst_;
    picturesDue_.clear();
    if (continues && backdrop_) {
        // Going from rows 0 to 9 to rows 3 to 12 counts as down, so the search runs 12, 11, 10 and
        // so on, and takes the first four without a picture. An unmoved list counts as down too.
        const bool down = first >= paintedFirst_;
        for (int i = 0; i <= last - first && picturesDue_.size() < kListPicturesPerFrame; ++i) {
            const int index = down ? last - i : first + i;
            if (!kept_.contains(index)) picturesDue_ << index;
        }
    }
    paintedFirst_ = first;
    paintedLast_ = last;
    const double width = size.width();
    const QRect dirty = event->rect();
    for (int index = first; index <= last; ++index) {
        const QRectF rect = rowRect(index);
        const fade_in::Frame frame = rowFrame(index);
        // A row still waiting for its turn is not laid out either.
        if (frame.opacity <= 0) continue;
        // The test uses the place where the row is drawn, not where it will rest.
        if (!rect.translated(0, frame.dy).intersects(dirty)) continue;
        RowPaint row;
        row.index = index;
        row.size = rect.size();
        row.hovered = index == hoveredRow();
        row.pressed = index == pressed_;
        row.hoveredLink = index == hovered_ ? hoveredLink_ : -1;
        // The cache may have been emptied by a new width; asking here lays out only rows that are
        // about to be drawn.
        row.layout = layoutOf(index, width);
        if (frame.opacity < 1) {
            paintRising(painter, row, rect.topLeft() + QPointF(0, frame.dy), frame.opacity);
            continue;
        }
        // A kept picture is laid at the resting place, so a row still shifted by its entrance is
        // painted directly.
        if (frame.dy == 0 && backdrop_ && paintKept(painter, row, rect.topLeft())) continue;
        painter.save();
        painter.translate(rect.topLeft() + QPointF(0, frame.dy));
        // The clip keeps the delegate from drawing over neighbouring rows.
        painter.setClipRect(QRectF(QPointF(), rect.size()));
        delegate_->paintRow(painter, row);
        painter.restore();
    }
    dropHiddenLayouts();
}

void PaintedList::paintRising(QPainter& painter, const RowPaint& row, QPointF at, double opacity)
{
    // The row is drawn whole into a picture of its own and that picture is
    // laid down faded: text drawn with a painter's opacity below one leaves
    // the raster engine's quick glyph path and costs many times more, and the
    // row fades as one piece rather than each of its parts on its own.
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
    const double ratio = target ? target->devicePixelRatioF() : devicePixelRatioF();
    const QSize pixels(int(std::ceil(row.size.width() * ratio)), int(std::ceil(row.size.height() * ratio)));
    if (pixels.isEmpty()) return;
    if (risePicture_.size() != pixels || risePicture_.devicePixelRatio() != ratio) {
        risePicture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        risePicture_.setDevicePixelRatio(ratio);
    }
    // The picture is shared by rising rows of equal size, so what the row before left must be
    // wiped.
    risePicture_.fill(theme::colors::clear);
    {
        // The inner block ends this painter before the picture is drawn. It takes over the outer
        // painter's settings so that the delegate finds the same state as when it paints directly.
        QPainter into(&risePicture_);
        into.setRenderHints(painter.renderHints());
        into.setFont(painter.font());
        into.setPen(painter.pen());
        into.setBrush(painter.brush());
        into.setLayoutDirection(painter.layoutDirection());
        into.setClipRect(QRectF(QPointF(), row.size));
        delegate_->paintRow(into, row);
    }
    painter.save();
    painter.setOpacity(opacity);
    // The source rectangle is in image pixels, the target in the painter's own units.
    painter.drawImage(QRectF(at, row.size), risePicture_, QRectF(QPointF(), QSizeF(pixels)));
    painter.restore();
}

bool PaintedList::paintKept(QPainter& painter, const RowPaint& row, QPointF at)
{
    // Kept pictures show the resting look only; hover and press are not part of the freshness test
    // below.
    if (row.hovered || row.pressed) return false;
    const std::optional<RowLook> look = delegate_->restingLook(row);
    if (!look) {
        dropKept(row.index);
        return false;
    }
    // Only where the picture meets the target's pixels one to one.
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return false;
    const QTransform device = painter.deviceTransform();
    const double ratio = device.m11();
    // Only an even, unmirrored scale without rotation passes; otherwise the picture would be
    // resampled and blurred.
    if (device.type() > QTransform::TxScale || ratio <= 0 || device.m22() != ratio) return false;
    const QPointF origin = device.map(at);
    if (origin.x() != std::floor(origin.x())) return false;
    const QColor backdrop = backdrop_();
    // The picture has no alpha channel, so the colour beneath must be known and opaque.
    if (!backdrop.isValid() || backdrop.alpha() != 255) return false;
    // The rows above and below may draw into the pixels the row shares with
    // them: the picture holds the row's whole pixels only.
    const double top = std::ceil(origin.y());
    const double bottom = std::floor(origin.y() + row.size.height() * ratio);
    const QSize pixels(int(std::ceil(row.size.width() * ratio)), int(bottom - top));
    if (pixels.width() <= 0 || pixels.height() <= 0) return false;
    const double lead = top - origin.y();

    const auto found = kept_.find(row.index);
    // The lead is compared because another scroll position can place the row differently within a
    // pixel, which changes its edges and glyphs.
    const bool fresh = found != kept_.end() && found->picture.size() == pixels &&
                       found->picture.devicePixelRatio() == ratio && found->look == *look &&
                       found->backdrop == backdrop.rgba() && found->lead == lead;
    if (!fresh && !picturesDue_.contains(row.index)) {
        // A stale picture goes; the row gets a new one in a frame to come.
        if (found != kept_.end()) dropKept(row.index);
        return false;
    }
    // This may add an entry and move the table, so the iterator found above must not be used from
    // here on.
    KeptRow& kept = kept_[row.index];
    if (!fresh) {
        if (kept.picture.size() != pixels) {
            kept.picture = QImage();
            for (qsizetype i = 0; i < sparePictures_.size(); ++i) {
                // Only an exact match in pixels is reused, since the picture is drawn at its own
                // size.
                if (sparePictures_[i].size() != pixels) continue;
                kept.picture = sparePictures_.takeAt(i);
                break;
            }
            if (kept.picture.isNull()) kept.picture = QImage(pixels, QImage::Format_RGB32);
        }
        kept.picture.setDevicePixelRatio(ratio);
        kept.picture.fill(backdrop);
        kept.look = *look;
        kept.backdrop = backdrop.rgba();
        kept.lead = lead;
        // This painter ends with the block, before the picture is laid down.
        QPainter into(&kept.picture);
        into.setRenderHints(painter.renderHints());
        into.setFont(painter.font());
        into.setPen(painter.pen());
        into.setBrush(painter.brush());
        into.setLayoutDirection(painter.layoutDirection());
        // The row's top lies above the picture by the lead, so drawing is moved up by that amount,
        // in logical units.
        into.translate(0, -lead / ratio);
        into.setClipRect(QRectF(QPointF(), row.size));
        delegate_->paintRow(into, row);
    }
    // Moves down by the same lead, so the picture starts on a whole device pixel: 61.5 plus 0.5 is
    // 62.
    painter.drawImage(at + QPointF(0, lead / ratio), kept.picture);
    return true;
}

// Reads a layout but never makes one: a row without a layout has no hit, which is why setPointer
// lays the row out first. Where links overlap, the first in the list wins.
int PaintedList::linkAt(int row, QPoint viewportPos) const
{
    const auto it = layouts_.find(row);
    if (row < 0 || it == layouts_.end()) return -1;
    const QPointF inRow = QPointF(viewportPos) - rowRect(row).topLeft();
    const QList<LinkSpan>& links = (*it)->links;
    for (int i = 0; i < links.size(); ++i)
        if (links[i].taps() && links[i].rect.contains(inRow)) return i;
    return -1;
}

void PaintedList::setPointer(std::optional<QPoint> viewportPos)
{
    // Kept for later calls from reset, scrolling and resizing; an empty value means the pointer
    // has left.
    pointer_ = viewportPos;
    if (!pointer_) {
        setHover(-1, -1);
        return;
    }
    const int row = rowAt(*pointer_);
    // Links are hit in the row's current layout (made when it was painted).
    if (row >= 0 && delegate_ && !layouts_.contains(row) && viewport()->width() > 0) layoutOf(row, viewport()->width());
    setHover(row, linkAt(row, *pointer_));
}

void PaintedList::setHover(int row, int link)
{
    if (row == hovered_ && link == hoveredLink_) return;
    // Taken before hovered_ changes. While a menu holds a row, the row shown stays the same and no
    // signal goes out, though the cursor and link still follow the pointer.
    const int previousShown = hoveredRow();
    const int previous = hovered_;
    hovered_ = row;
    hoveredLink_ = link;
    const bool clickable = link >= 0 || (row >= 0 && (onTap_ || onDoubleTap_));
    viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateRow(previous);
    updateRow(row);
    if (hoveredRow() != previousShown) emit hoveredRowChanged(previousShown, hoveredRow());
}

bool PaintedList::viewportEvent(QEvent* event)
{
    switch (event->type()) {
        case QEvent::MouseMove: {
            setPointer(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        }
        case QEvent::Enter: {
            setPointer(static_cast<QEnterEvent*>(event)->position().toPoint());
            return true;
        }
        case QEvent::Leave: {
            setPointer(std::nullopt);
            // Leaving cancels the press, so a later release does not count as a tap.
            pressed_ = -1;
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            setPointer(mouse->position().toPoint());
            if (mouse->button() == Qt::LeftButton) {
                // setPointer has just brought hovered_ up to date, so this is the row under the
                // press, or -1.
                pressed_ = hovered_;
                updateRow(pressed_);
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            setPointer(at);
            const int row = rowAt(at);
            if (mouse->button() == Qt::LeftButton) {
                const int wasPressed = pressed_;
                pressed_ = -1;
                updateRow(wasPressed);
                // A tap needs press and release on the same row. The first test is needed because
                // a press and release both off the rows would match as -1.
                if (row < 0 || row != wasPressed) return true;
                const int link = linkAt(row, at);
                // The span is copied, because the callback may reset the list and drop the layout.
                // An action comes first, then a link, then the row; a span whose handler is not
                // set falls through to the next.
                const LinkSpan span = link >= 0 ? layouts_.value(row)->links.value(link) : LinkSpan();
                if (span.action != RowAction::none && onRowAction_) {
                    // A copy is called, so the callback may replace the handler or destroy the
                    // list while it runs; no member is touched afterwards.
                    auto call = onRowAction_;
                    call(row, span.action);
                } else if (span.segment.isLink() && onLinkTap_) {
                    auto call = onLinkTap_;
                    call(row, *span.segment.route);
                } else if (onTap_) {
                    auto call = onTap_;
                    call(row);
                }
                return true;
            }
            if (mouse->button() == Qt::RightButton && row >= 0 && onSecondaryTap_) {
                // Unlike the taps above, this branch goes on using the list after the callback, so
                // it must know whether the list survived.
                const lifetime::Guard alive(this);
                auto call = onSecondaryTap_;
                call(row, viewport()->mapTo(window(), at));
                // A callback that opened a menu cleared the owner; now it is this row.
                // A row that opened none (a heading, say) is not held.
                if (!alive || !menu::openMenu()) return true;
                const int previous = hoveredRow();
                // Ownership is set before menuRow_, so a change notice sent by this call finds
                // this list as owner and leaves the row alone.
                menu::menuOwner().setValue(this);
                menuRow_ = row;
                updateRow(previous);
                updateRow(row);
                if (hoveredRow() != previous) emit hoveredRowChanged(previous, hoveredRow());
            }
            return true;
        }
        // Qt sends this event in place of the second press, so pressed_ stays -1 and the release
        // that follows is no tap. A double click thus gives one tap, from its first click, and
        // then the double tap.
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            const int row = rowAt(at);
            // A double click on a link is that link's own taps, not a row's
            // double tap as well.
            if (mouse->button() == Qt::LeftButton && row >= 0 && linkAt(row, at) < 0 && onDoubleTap_) {
                auto call = onDoubleTap_;
                call(row);
            }
            return true;
        }
        default: break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void PaintedList::scrollToRow(int index)
{
    if (index < 0 || index >= rowCount()) return;
    // The bar limits the value to its range, so a row near the end comes into view below the top
    // edge. Row 0 lands just past the top inset.
    verticalScrollBar()->setValue(int(std::round(rowTop(index))));
}

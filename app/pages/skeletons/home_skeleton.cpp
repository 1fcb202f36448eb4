/*
 * Draws plain rounded blocks in place of a home page's content, sized from item counts and the
 * width at hand. SkeletonSections turns entry strings into section objects, stacks them with gaps
 * and paints them through a Shine; CategoryBones paints its own pills and chips; HomeSkeleton
 * stacks the given head widgets and the sections in one column that may be taller than itself. A
 * section's height and its painting are worked out separately from the same constants and layout,
 * so a change to one has to be made in the other, or sections overlap or leave holes.
 */
#include "pages/skeletons/home_skeleton.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "pages/home/layout_spec.h"
#include "pages/skeletons/shine.h"
#include "pages/skeletons/theme_skeleton_tokens.h"
#include "ui/squircle.h"

namespace home_skeleton {

namespace {

// A heading line: a bone at its left, the trailing blocks at its right.
constexpr int kHead = 32;
constexpr int kHeadBone = 20;
constexpr double kHeadRadius = 6;
// The two arrow discs of a paged section.
constexpr int kPagerDot = 32;
constexpr int kPagerGap = 8;
// 2 * 32 + 8 = 72 px, the room a heading line gives to both discs.
constexpr int kPager = 2 * kPagerDot + kPagerGap;

// The column count of the card rows: one card per 204 px, three to ten.
constexpr int kCardStep = 204;
constexpr int kCardGap = 24;
constexpr int kMinColumns = 3;
constexpr int kMaxColumns = 10;
constexpr int kCardPad = 6;
constexpr double kCardRadius = 14;

void _box(QPainter& painter, const QRectF& rect, double radius, const QColor& color = theme::skeleton::card)
{
    theme::squircle(radius).fill(color).paint(painter, rect);
}

// A radius of half the side turns the square into a disc.
void _dot(QPainter& painter, double x, double y, double d) { _box(painter, QRectF(x, y, d, d), d / 2); }

void _head(QPainter& painter, double x, double y, double width)
{
    // Centres the 20 px bone in the 32 px line, 6 px below its top.
    _box(painter, QRectF(x, y + (kHead - kHeadBone) / 2.0, width, kHeadBone), kHeadRadius, theme::skeleton::bone);
}

// The pager ending at `right` of a heading line at `y`.
void _pager(QPainter& painter, double right, double y)
{
    _dot(painter, right - kPager, y, kPagerDot);
    _dot(painter, right - kPagerDot, y, kPagerDot);
}

// The gap is added because n cards need just n - 1 gaps. At 1200 px, 1224 / 204 gives 6 columns;
// at 1199 px it gives 5. At 500 px the result of 2 is raised to 3.
int columnsFor(int width) { return std::clamp((std::max(1, width) + kCardGap) / kCardStep, kMinColumns, kMaxColumns); }

// Rounds up, so a part-filled row counts as a row: 7 items in rows of 3 give 3. A divisor of zero
// gives 0 instead of a crash.
int ceilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

}  // namespace

// ---- Modes ------------------------------------------------------------------

namespace {
constexpr int kHeroHeight = 200;
constexpr int kHeroGap = 24;
constexpr double kHeroRadius = 20;
constexpr int kTileHeight = 80;
constexpr int kTileGap = 16;
constexpr int kTileAbove = 24;
constexpr double kTileRadius = 16;
}  // namespace

int Modes::heroes() const { return std::clamp(count(), 1, 2); }

// The first two items are heroes and the rest go three to a row: 6 items leave 4 tiles in 2 rows,
// which makes the height 200 + 2 * 104 = 408.
int Modes::tileRows() const { return ceilDiv(std::max(0, count() - heroes()), 3); }

int Modes::heightFor(int) const { return kHeroHeight + tileRows() * (kTileAbove + kTileHeight); }

void Modes::paint(QPainter& painter, const QRectF& area) const
{
    // Half the width even for a single hero, which then leaves the right half empty.
    const double slot = (area.width() - kHeroGap) / 2;
    for (int i = 0; i < heroes(); ++i)
        _box(painter, QRectF(area.left() + i * (slot + kHeroGap), area.top(), slot, kHeroHeight), kHeroRadius);
    const int tiles = std::max(0, count() - heroes());
    const double tile = (area.width() - 2 * kTileGap) / 3;
    double y = area.top() + kHeroHeight;
    for (int r = 0; r < tiles; r += 3) {
        y += kTileAbove;
        // The last row may be short; its tiles keep their third of the width and are not
        // stretched.
        for (int j = 0; j < 3 && r + j < tiles; ++j)
            _box(painter, QRectF(area.left() + j * (tile + kTileGap), y, tile, kTileHeight), kTileRadius);
        y += kTileHeight;
    }
}

// ---- Shelf ------------------------------------------------------------------

namespace {
constexpr int kShelfHeadBone = 96;
constexpr int kShelfBelowHead = 10;
constexpr int kCaptionOneRow = 54;
constexpr int kCaptionTwoRows = 74;
constexpr int kShelfCellGap = 28;

int shelfColumnHeight(const Shelf::Layout& layout)
{
    // The caption's room is counted but nothing is painted in it, so the cards stand apart as if
    // text were below them.
    const int caption = layout.rows == 1 ? kCaptionOneRow : kCaptionTwoRows;
    return layout.rows * (layout.side + caption) + (layout.rows - 1) * kShelfCellGap;
}
}  // namespace

Shelf::Layout Shelf::layoutFor(int width) const
{
    Layout out;
    const int w = std::max(1, width);
    out.columns = columnsFor(w);
    // Sized so that the full columns plus half of one more fill the width, which hints at further
    // cards. At 1200 px with 6 columns: (1200 - 144) / 6.5, rounded down, is 162.
    out.side = std::max(0, int(std::floor((w - kCardGap * out.columns) / (out.columns + 0.5))));
    // A second row starts once two rows can fill every column and the cut-off one: with 6 columns,
    // 13 items stay in one row and 14 make two.
    out.rows = count() < 2 * (out.columns + 1) ? 1 : 2;
    out.needed = ceilDiv(std::max(0, count()), out.rows);
    // The last card needs no gap after it. At 1200 px, 7 columns of 162 px cards need 7 * 186 - 24
    // = 1278 and overflow; 6 need 1092 and fit.
    out.overflows = w < out.needed * (out.side + kCardGap) - kCardGap;
    // One column beyond the full ones is enough, as the next would start past the right edge.
    out.shown = std::clamp(out.needed, 0, out.columns + 1);
    // Covers the half card and the gap before it: 81 + 24 = 105 px for a 162 px card.
    out.fade = out.overflows ? out.side / 2.0 + kCardGap : 0;
    return out;
}

int Shelf::heightFor(int width) const
{
    return kHead + kShelfBelowHead + 2 * kCardPad + shelfColumnHeight(layoutFor(width));
}

void Shelf::paint(QPainter& painter, const QRectF& area) const
{
    const Layout layout = layoutFor(int(area.width()));
    _head(painter, area.left(), area.top(), kShelfHeadBone);
    if (layout.overflows) _pager(painter, area.right(), area.top());
    const QRectF row(area.left(), area.top() + kHead + kShelfBelowHead, area.width(),
                     2 * kCardPad + shelfColumnHeight(layout));
    const int caption = layout.rows == 1 ? kCaptionOneRow : kCaptionTwoRows;
    const auto cards = [&](QPainter& p) {
        // Items run down a column before moving right, so with an odd count in two rows the last
        // column holds one card.
        for (int k = 0; k < layout.shown; ++k)
            for (int j = 0; j < layout.rows && k * layout.rows + j < count(); ++j)
                _box(p,
                     QRectF(row.left() + k * (layout.side + kCardGap),
                            row.top() + kCardPad + j * (layout.side + caption + kShelfCellGap), layout.side,
                            layout.side),
                     kCardRadius);
    };
    if (!layout.overflows) {
        cards(painter);
        return;
    }
    // A shelf holding more than fits fades out at the right. The row is its
    // own on the clear picture of the bones, so the fade applies there
    // directly, without a layer (fresh memory on a placeholder's first frame).
    cards(painter);
    painter.save();
    // Keeps what is already painted in proportion to the mask's alpha. Filling just the row leaves
    // the heading and the sections above untouched, and restore() keeps this mode away from the
    // sections that follow.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient mask(row.left(), 0, row.right(), 0);
    mask.setColorAt(0, theme::colors::black);
    // Full strength up to where the fade begins: with a 105 px fade on 1200 px the stop is at
    // 0.9125. The clamp keeps the stop valid when the fade is wider than the row.
    mask.setColorAt(std::clamp(1 - layout.fade / row.width(), 0.0, 1.0), theme::colors::black);
    mask.setColorAt(1, theme::colors::clear);
    painter.fillRect(row, mask);
    painter.restore();
}

// ---- Songs ------------------------------------------------------------------

namespace {
constexpr int kSongsHeadBone = 200;
constexpr int kSongsBelowHead = 12;
constexpr int kPlayWidth = 98;
constexpr double kPlayRadius = 16;
constexpr int kPlayToPager = 16;
constexpr int kSongColumnGap = 32;
constexpr int kBar = 40;
constexpr int kBarPad = 8;
constexpr double kBarRadius = 10;
}  // namespace

int Songs::shown() const { return std::clamp(count(), 0, kMax); }

// Three columns are filled one after the other: 10 songs give 4 to a column, so the columns hold
// 4, 4 and 2 and the height is 32 + 12 + 4 * 56 = 268.
int Songs::perColumn() const { return ceilDiv(shown(), 3); }

int Songs::heightFor(int) const { return kHead + kSongsBelowHead + perColumn() * (kBar + 2 * kBarPad); }

void Songs::paint(QPainter& painter, const QRectF& area) const
{
    _head(painter, area.left(), area.top(), kSongsHeadBone);
    double right = area.right();
    if (paged()) {
        _pager(painter, right, area.top());
        // Moves the play block left by the pager's 72 px and the 16 px between them.
        right -= kPager + kPlayToPager;
    }
    _box(painter, QRectF(right - kPlayWidth, area.top(), kPlayWidth, kHead), kPlayRadius);
    const double column = (area.width() - 2 * kSongColumnGap) / 3;
    const int per = perColumn();
    const double top = area.top() + kHead + kSongsBelowHead;
    for (int k = 0; k < 3; ++k)
        for (int i = k * per; i < std::min((k + 1) * per, shown()); ++i)
            _box(painter,
                 QRectF(area.left() + k * (column + kSongColumnGap),
                        top + (i - k * per) * (kBar + 2 * kBarPad) + kBarPad, column, kBar),
                 kBarRadius);
}

// ---- Charts -----------------------------------------------------------------

namespace {
constexpr int kChartsHeadBone = 96;
constexpr int kChartsBelowHead = 16;
constexpr int kChartHeight = 268;
constexpr int kChartGap = 16;
constexpr int kChartSlots = 4;
constexpr double kChartRadius = 20;
}  // namespace

// Independent of the count, since the charts stand in a single row.
int Charts::heightFor(int) const { return kHead + kChartsBelowHead + kChartHeight; }

void Charts::paint(QPainter& painter, const QRectF& area) const
{
    _head(painter, area.left(), area.top(), kChartsHeadBone);
    // The width is split into four slots whatever the count, so two charts fill the left half. At
    // 1200 px a slot is (1200 - 48) / 4 = 288.
    const double slot = (area.width() - (kChartSlots - 1) * kChartGap) / kChartSlots;
    for (int i = 0; i < kChartSlots && i < count(); ++i)
        _box(painter,
             QRectF(area.left() + i * (slot + kChartGap), area.top() + kHead + kChartsBelowHead, slot, kChartHeight),
             kChartRadius);
}

// ---- Grid -------------------------------------------------------------------

namespace {
constexpr int kGridHeadBone = 96;
constexpr int kGridBelowHead = 10;
constexpr int kGridCaption = 54;
constexpr int kGridRowGap = 32;
}  // namespace

Grid::Layout Grid::layoutFor(int width) const
{
    Layout out;
    const int w = std::max(1, width);
    out.columns = columnsFor(w);
    // Whole cards, with no half card as in the shelf: (1200 - 120) / 6 = 180. The integer division
    // may leave a few pixels free at the right.
    out.side = std::max(0, (w - kCardGap * (out.columns - 1)) / out.columns);
    // Two rows at most; items beyond them are not drawn. With 6 columns, 8 items make 2 rows and
    // 20 items stop at 12 cards.
    out.shown = std::clamp(count(), 0, 2 * out.columns);
    out.rows = ceilDiv(out.shown, out.columns);
    return out;
}

int Grid::heightFor(int width) const
{
    const Layout layout = layoutFor(width);
    // The clamp stops an empty grid from counting a negative gap. Two rows of 180 px cards take 2
    // * 234 + 32 = 500.
    const int cells = layout.rows * (layout.side + kGridCaption) + std::max(0, layout.rows - 1) * kGridRowGap;
    return (titled_ ? kHead + kGridBelowHead : 0) + 2 * kCardPad + cells;
}

void Grid::paint(QPainter& painter, const QRectF& area) const
{
    const Layout layout = layoutFor(int(area.width()));
    double top = area.top();
    if (titled_) {
        _head(painter, area.left(), top, kGridHeadBone);
        top += kHead + kGridBelowHead;
    }
    top += kCardPad;
    for (int i = 0; i < layout.shown; ++i) {
        const int row = i / layout.columns;
        const int column = i % layout.columns;
        _box(painter,
             QRectF(area.left() + column * (layout.side + kCardGap),
                    top + row * (layout.side + kGridCaption + kGridRowGap), layout.side, layout.side),
             kCardRadius);
    }
}

// ---- Entries ----------------------------------------------------------------

std::unique_ptr<Section> _section(const QString& entry)
{
    const home_layout::Entry read = home_layout::parse(entry);
    // Null stands for an entry to leave out, here for a count below one and at the end for an
    // unknown kind; setEntries() skips both, so they take no gap either.
    if (read.count < 1) return nullptr;
    if (read.kind == QLatin1String("modes")) return std::make_unique<Modes>(read.count);
    if (read.kind == QLatin1String("shelf")) return std::make_unique<Shelf>(read.count);
    if (read.kind == QLatin1String("songs")) return std::make_unique<Songs>(read.count);
    if (read.kind == QLatin1String("charts")) return std::make_unique<Charts>(read.count);
    if (read.kind == QLatin1String("grid")) return std::make_unique<Grid>(read.count, false);
    // The plus sign asks for a heading line, which adds 42 px above the cards.
    if (read.kind == QLatin1String("grid+")) return std::make_unique<Grid>(read.count, true);
    return nullptr;
}

// ---- SkeletonSections -------------------------------------------------------

SkeletonSections::SkeletonSections(const QStringList& entries, QWidget* parent)
    : QWidget(parent), controller_(new skeleton::ShineController(this))
{
    // Must exist before setEntries(), which ends by rebuilding it.
    shine_ =
        new skeleton::Shine([this](QPainter& p, const QSizeF& size) { paintSections(p, size); }, controller_, this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setEntries(entries);
}

SkeletonSections::~SkeletonSections() = default;

void SkeletonSections::setEntries(const QStringList& entries)
{
    sections_.clear();
    for (const QString& entry : entries)
        if (auto section = _section(entry)) sections_.push_back(std::move(section));
    // The height depends on the sections, so the surrounding layout has to ask for it again.
    updateGeometry();
    shine_->rebuild();
}

QList<int> SkeletonSections::tops() const
{
    QList<int> out;
    int y = 0;
    for (const auto& section : sections_) {
        // The list is still empty at the first section, which gets the first gap. This walk has to
        // match heightForWidth() and paintSections().
        y += out.isEmpty() ? kFirstGap : kGap;
        out << y;
        y += section->heightFor(width());
    }
    return out;
}

int SkeletonSections::heightForWidth(int width) const
{
    int y = 0;
    for (std::size_t i = 0; i < sections_.size(); ++i)
        y += (i == 0 ? kFirstGap : kGap) + sections_[i]->heightFor(width);
    return y;
}

QSize SkeletonSections::sizeHint() const { return {width(), heightForWidth(width())}; }

void SkeletonSections::resizeEvent(QResizeEvent*) { shine_->setGeometry(rect()); }

void SkeletonSections::paintSections(QPainter& painter, const QSizeF& size) const
{
    const int w = int(size.width());
    int y = 0;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        y += i == 0 ? kFirstGap : kGap;
        const int h = sections_[i]->heightFor(w);
        // Sections are stacked downwards, so once one starts below the bottom edge the later ones
        // do too. A section that merely crosses the edge is still painted.
        if (y >= size.height()) break;
        sections_[i]->paint(painter, QRectF(0, y, w, h));
        y += h;
    }
}

// ---- CategoryBones ----------------------------------------------------------

namespace {
constexpr int kTabsAbove = 32;
constexpr int kPill = 48;
constexpr int kPillGap = 12;
constexpr double kPillRadius = 14;
constexpr std::array<int, 12> kPillWidths{72, 116, 92, 76, 76, 76, 84, 76, 76, 76, 76, 76};
constexpr int kExpandDot = 40;
constexpr int kChipsFirst = 16;
constexpr int kChipsNext = 8;
constexpr int kChip = 36;
constexpr int kChipGap = 8;
constexpr double kChipRadius = 18;
constexpr std::array<int, 10> kChipWidths{56, 56, 56, 56, 56, 56, 56, 56, 68, 84};
}  // namespace

CategoryBones::CategoryBones(bool tabs, int groups, QWidget* parent)
    : QWidget(parent), tabs_(tabs), groups_(std::max(0, groups))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// One walk serves measuring and painting: with a null painter it just adds up the height. Position
// steps therefore belong outside the painter checks, or the reported height would differ from what
// is painted.
int CategoryBones::layOut(int width, QPainter* painter) const
{
    const int w = std::max(1, width);
    int y = 0;
    if (tabs_) {
        y += kTabsAbove;
        if (painter) {
            // The pills keep their widths and are cut off where the button's room begins.
            const QRectF room(0, y, std::max(0, w - kPillGap - kExpandDot), kPill);
            painter->save();
            painter->setClipRect(room);
            double x = 0;
            for (int pill : kPillWidths) {
                if (x >= room.width()) break;
                _box(*painter, QRectF(x, y, pill, kPill), kPillRadius);
                x += pill + kPillGap;
            }
            painter->restore();
            _dot(*painter, w - kExpandDot, y + (kPill - kExpandDot) / 2.0, kExpandDot);
        }
        y += kPill;
    }
    for (int g = 0; g < groups_; ++g) {
        y += g == 0 ? kChipsFirst : kChipsNext;
        int x = 0;
        for (int chip : kChipWidths) {
            // Wraps like text; testing x first keeps a chip wider than the widget from leaving an
            // empty line above it. At 400 px six 56 px chips reach x = 384, the seventh would end
            // at 440 and starts a second line, so the group is 36 + 8 + 36 = 80 px high.
            if (x > 0 && x + chip > w) {
                x = 0;
                y += kChip + kChipGap;
            }
            if (painter) _box(*painter, QRectF(x, y, chip, kChip), kChipRadius);
            x += chip + kChipGap;
        }
        y += kChip;
    }
    return y;
}

int CategoryBones::heightForWidth(int width) const { return layOut(width, nullptr); }

QSize CategoryBones::sizeHint() const { return {width(), heightForWidth(width())}; }

void CategoryBones::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    layOut(width(), &painter);
}

// ---- HomeSkeleton -----------------------------------------------------------

HomeSkeleton::HomeSkeleton(QList<QWidget*> head, const QStringList& entries, QWidget* parent)
    : QWidget(parent), column_(new QWidget(this))
{
    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(kSide, kTop, kSide, kBottom);
    layout->setSpacing(0);
    for (QWidget* view : head) {
        head_ << view;
        // A left alignment would hold a view to its size hint's width.
        const bool expands = view->sizePolicy().expandingDirections() & Qt::Horizontal;
        // Views that can grow sideways get the column's full width; the others stay at their hint,
        // at the left.
        layout->addWidget(view, 0, expands ? Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    }
    sections_ = new SkeletonSections(entries);
    layout->addWidget(sections_, 0, Qt::AlignTop);
    // Takes up the spare height when the column is taller than its content, so the views stay at
    // the top.
    layout->addStretch(1);
    // This widget has no layout of its own, so it watches the column for layout requests to learn
    // that the content's height may have changed.
    column_->installEventFilter(this);
}

void HomeSkeleton::place()
{
    // As tall as the content wants: what does not fit is cut off, never squeezed.
    const int w = std::max(1, width());
    const int wanted = column_->layout()->totalHeightForWidth(w);
    // At least as tall as the widget; a taller column runs past the bottom edge, where Qt clips
    // the child to its parent.
    column_->setGeometry(0, 0, w, std::max(height(), wanted));
}

void HomeSkeleton::resizeEvent(QResizeEvent*) { place(); }

bool HomeSkeleton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == column_ && event->type() == QEvent::LayoutRequest) place();
    // The base filter returns false, so the column still handles the event itself.
    return QWidget::eventFilter(watched, event);
}

}  // namespace home_skeleton

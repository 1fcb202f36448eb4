/*
 * Lays all tracks out as cells on one wide slide and moves that slide behind a clipping view to
 * show a page. The arrows and the wheel call _go(), which only animates offset_; its callback
 * moves the slide and, once the animation has stopped, settle() takes over the new page index and
 * updates the arrows. Offsets count in page widths, so they stay valid when the widget is resized.
 */
#include "pages/home/song_grid.h"

#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "l10n/l10n.h"
#include "pages/home/section_parts.h"
#include "pages/home/song_cell.h"
#include "pages/home/theme_home_tokens.h"
#include "state/app_state.h"
#include "state/play_from_list.h"
#include "ui/buttons.h"

using home_sections::SongCell;

SongGrid::SongGrid(AppState& app, QString sourceId, Section section, QWidget* parent)
    : QWidget(parent),
      app_(app),
      sourceId_(std::move(sourceId)),
      section_(std::move(section)),
      view_(new QWidget(this)),
      slide_(new QWidget(view_)),
      offset_(this, 0.0, [this] {
          placeSlide();
          if (!offset_.running()) settle();
      })
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const Track& t : section_.tracks) {
        tracks_ << data::Track::of(t.withSource(sourceId_));
    }
    // Only these tracks go to the play-all button, which is disabled when there are none; the
    // cells still get the full list.
    playable_ = play_from_list::playable(tracks_);

    playAll_ = new Btn(l10n::L().actionPlayAll(), BtnSize::s, BtnKind::secondary, this);
    playAll_->setIcon(QStringLiteral("play"));
    playAll_->setOnTap([this] { app_.playList(playable_, {}, section_.title); });
    playAll_->setEnabled(!playable_.isEmpty());
    QList<QWidget*> actions{playAll_};
    if (pages() > 1) {
        auto* gap = new QWidget(this);
        gap->setFixedSize(kPagerGap, 1);
        actions << gap;
        const QList<QWidget*> pager = home_sections::_pager(
            false, [this] { _go(shownPage() + 1); }, [this] { _go(shownPage() - 1); }, false, this);
        // The arrows are the first and third widgets of the pager. value() yields null for a
        // missing entry, and syncPager() checks for null.
        prev_ = qobject_cast<IconBtn*>(pager.value(0));
        next_ = qobject_cast<IconBtn*>(pager.value(2));
        actions << pager;
    }
    head_ = new Head(section_.title, section_.subtitle, actions, this);

    // Created in track order, which cellsOf() relies on when it cuts a page out by index.
    for (qsizetype i = 0; i < tracks_.size(); ++i) cells_ << new SongCell(app_, tracks_, i, section_.title, slide_);
    syncPager();
    setFixedHeight(Head::kHeight + kGridGap + gridHeight());
}

// Rounds up: 25 tracks give (25 + 11) / 12 = 3 pages, and no tracks give 0.
int SongGrid::pages() const { return int((tracks_.size() + kPerPage - 1) / kPerPage); }

int SongGrid::shownPage() const { return std::clamp(page_, 0, std::max(pages() - 1, 0)); }

// The first page is the fullest, so its rows are enough for the others: 5 tracks give (5 + 2) / 3
// = 2 rows.
int SongGrid::rows() const
{
    const qsizetype first = std::min<qsizetype>(tracks_.size(), kPerPage);
    return int((first + kColumns - 1) / kColumns);
}

double SongGrid::slidePosition() const { return offset_.value(); }

QList<SongCell*> SongGrid::cellsOf(int page) const { return cells_.mid(qsizetype(page) * kPerPage, kPerPage); }

// Fills column by column. With 7 tracks a column holds 3, so index 4 lands in column 1, row 1 and
// index 6 in column 2, row 0.
QPoint SongGrid::cellPlace(int indexOnPage, int tracksOnPage)
{
    // Columns of ceil(k / 3) tracks; the third takes the rest.
    const int perColumn = std::max(1, (tracksOnPage + kColumns - 1) / kColumns);
    return QPoint(indexOnPage / perColumn, indexOnPage % perColumn);
}

void SongGrid::play(const data::Track& track)
{
    play_from_list::play(app_, tracks_, tracks_.indexOf(track), section_.title);
}

// Leaves page_ alone, so until the slide ends shownPage() still names the old page and a repeated
// press of the same arrow aims at the same target.
void SongGrid::_go(int page)
{
    const int target = std::clamp(page, 0, std::max(pages() - 1, 0));
    offset_.animateTo(double(target), theme::home_paging::pageMs, motion::Curve::easeOutCubic());
}

void SongGrid::settle()
{
    const int page = int(std::lround(offset_.value()));
    if (page == page_) return;
    page_ = page;
    syncPager();
}

void SongGrid::syncPager()
{
    if (prev_) prev_->setEnabled(shownPage() > 0);
    if (next_) next_->setEnabled(shownPage() < pages() - 1);
}

QSize SongGrid::sizeHint() const { return QSize(std::max(width(), 600), Head::kHeight + kGridGap + gridHeight()); }

void SongGrid::resizeEvent(QResizeEvent*)
{
    head_->setGeometry(0, 0, width(), Head::kHeight);
    view_->setGeometry(0, Head::kHeight + kGridGap, width(), gridHeight());
    layoutPages();
}

void SongGrid::layoutPages()
{
    const int w = std::max(1, width());
    slide_->resize(w * std::max(1, pages()), gridHeight());
    // At a width of 1000 a column is (1000 - 64) / 3 = 312 px, and the second column of the second
    // page starts at 1000 + 344 = 1344.
    const double columnWidth = std::max(1.0, (w - double(kColumnGap) * (kColumns - 1)) / kColumns);
    for (int p = 0; p < pages(); ++p) {
        const QList<SongCell*> cells = cellsOf(p);
        for (int i = 0; i < int(cells.size()); ++i) {
            const QPoint place = cellPlace(i, int(cells.size()));
            const double left = p * w + place.x() * (columnWidth + kColumnGap);
            cells[i]->setGeometry(QRectF(left, place.y() * kRowHeight, columnWidth, kRowHeight).toAlignedRect());
        }
    }
    // Snaps to the page only at rest; a running slide keeps its offset and is just placed anew for
    // the new width.
    if (!offset_.running()) offset_.set(double(shownPage()));
    placeSlide();
}

void SongGrid::placeSlide() { slide_->move(int(std::lround(-offset_.value() * std::max(1, width()))), 0); }

void SongGrid::wheelEvent(QWheelEvent* event)
{
    // A sideways wheel turns the page; an upright one scrolls the page around.
    const QPoint delta = event->angleDelta();
    if (pages() < 2 || std::abs(delta.x()) <= std::abs(delta.y())) {
        event->ignore();
        return;
    }
    event->accept();
    // The event is already accepted, so further wheel steps during a slide are swallowed instead
    // of turning more pages or scrolling the page around.
    if (offset_.running()) return;
    _go(shownPage() + (delta.x() < 0 ? 1 : -1));
}

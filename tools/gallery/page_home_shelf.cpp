// The home shelf and song grid pages.
//
// home-shelf: the fixture home page's two shelves at the page's width: the
// new releases scrolled half a page (both ends faded, both arrows on), and
// the mixed shelf of playlists with play counts, albums, tracks and round
// artists paged on to its end (only the left end faded, the next arrow
// off), its last card hovered; below, a narrow shelf on its first page (only
// the right end faded, the back arrow off).
//
// home-songs: the trending songs (15: two pages) with a track playing, one
// liked and one unavailable, a cell hovered; and a grid of five tracks
// without a pager.
#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "core/async.h"
#include "gallery.h"
#include "home_page_parts.h"
#include "pages/home/shelf.h"
#include "pages/home/song_cell.h"
#include "pages/home/song_grid.h"
#include "support/view_fixture.h"
#include "ui/image_service.h"
#include "ui/overhang.h"
#include "ui/painted_list.h"

namespace {

constexpr int kShelfMargin = 40;
constexpr int kShelfTop = 20;
constexpr int kShelfSectionGap = 24;
// The narrow shelf: three columns, the minimum.
constexpr int kNarrow = 500;

enum ShelfFixtureSection { kModes, kReleases, kForYou, kTrending };

Section shelfFixtureSection(const ViewFixture& fixture, ShelfFixtureSection which)
{
    return gallery::fixtureHomeSection(fixture, which);
}

using gallery::Backdrop;
using gallery::hover;

class HomeShelfPage : public Backdrop {
public:
    HomeShelfPage()
    {
        ImageService::instance().setLoader({});
        AppState& app = *app_;
        const QString source = app_.fixture.sourceId();
        const int width = gallery::kWidth - 2 * kShelfMargin;

        auto* releases = new Shelf(app, source, shelfFixtureSection(app_.fixture, kReleases), this);
        const QRect first = overhang::place(releases, QPoint(kShelfMargin, kShelfTop), width);
        auto* forYou = new Shelf(app, source, shelfFixtureSection(app_.fixture, kForYou), this);
        const QRect second = overhang::place(forYou, QPoint(kShelfMargin, first.bottom() + kShelfSectionGap), width);
        Section narrow = shelfFixtureSection(app_.fixture, kForYou);
        narrow.title = QStringLiteral("Made for you, narrower");
        narrow.subtitle = QStringLiteral("First page");
        narrow.tracks.clear();
        narrow.artists.clear();
        auto* small = new Shelf(app, source, narrow, this);
        overhang::place(small, QPoint(kShelfMargin, second.bottom() + kShelfSectionGap), kNarrow);

        QTimer::singleShot(0, this, [releases, forYou] {
            releases->_page(+1, releases->pageStep() / 2);
            forYou->_page(+1, forYou->pageStep());
        });
        QTimer::singleShot(700, this, [forYou] {
            if (!forYou->cards().isEmpty()) hover(forYou->cards().last());
        });
        gallery::delayShot(this, 1500);
    }

private:
    FixtureApp app_;
};

class HomeSongsPage : public Backdrop {
public:
    HomeSongsPage()
    {
        ImageService::instance().setLoader({});
        AppState& app = *app_;
        const QString source = app_.fixture.sourceId();
        const int width = gallery::kWidth - 2 * kShelfMargin;

        const Section trending = shelfFixtureSection(app_.fixture, kTrending);
        auto* grid = new SongGrid(app, source, trending, this);
        grid->setGeometry(kShelfMargin, kShelfTop, width, grid->height());

        Section five = trending;
        five.title = QStringLiteral("Five songs");
        five.subtitle.clear();
        five.tracks = five.tracks.mid(0, 5);
        auto* small = new SongGrid(app, source, five, this);
        small->setGeometry(kShelfMargin, grid->geometry().bottom() + kShelfSectionGap, width, small->height());

        // The second track plays and the third is liked; the fourth and the sixth
        // are unavailable; the fifth is hovered.
        const QList<home_sections::SongCell*> cells = grid->cellsOf(0);
        if (cells.size() > 4) {
            app.setLiked(cells[2]->track().key(), true);
            grid->play(cells[1]->track());
            // The pointer rests in the middle of the fifth cell.
            QTimer::singleShot(0, this, [cells] {
                QWidget* viewport = cells[4]->list()->viewport();
                const QPoint at = viewport->rect().center();
                QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(viewport, &move);
            });
        }
        gallery::delayShot(this, 1500);
    }

private:
    FixtureApp app_;
};

[[maybe_unused]] const bool shelfRegistered = gallery::addPage(
    QStringLiteral("home-shelf"),
    QStringLiteral("home shelves: scrolled partway with both ends faded, mixed cards with play counts and round "
                   "artists paged to the end with a hovered card, a narrow shelf on its first page"),
    [] { return new HomeShelfPage; });

[[maybe_unused]] const bool songsRegistered = gallery::addPage(
    QStringLiteral("home-songs"),
    QStringLiteral("home song grids: three columns of a two-page grid with a playing, a liked, an unavailable and "
                   "a hovered track; five tracks without a pager"),
    [] { return new HomeSongsPage; });

}  // namespace

#include <QTest>

#include "l10n/l10n.h"
#include "pages/home/section_parts.h"
#include "pages/home/song_cell.h"
#include "pages/home/song_grid.h"
#include "support/fixture_pages.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/menu.h"
#include "ui/motion.h"
#include "ui/painted_list.h"
#include "ui/track_row_view.h"

using home_sections::SongCell;

namespace {

constexpr int kWidth = 1200;
// The trending songs of the fixture's home page: 15 tracks, the fourth and
// the sixth ("II. Adagio") unavailable.
constexpr int kTrending = 3;
constexpr int kUnavailable = 5;

Section trending(const ViewFixture& fixture)
{
    return Browse::fromJson(view_fixture::homePage(fixture.catalogue())).sections.value(kTrending);
}

Section firstTracks(const ViewFixture& fixture, int count)
{
    Section section = trending(fixture);
    section.tracks = section.tracks.mid(0, count);
    return section;
}

QStringList names(const QList<data::Track>& tracks)
{
    QStringList out;
    for (const data::Track& t : tracks) out << t.name;
    return out;
}

const TrackRowLayout* layoutOf(SongCell* cell)
{
    return static_cast<const TrackRowLayout*>(cell->list()->layoutForRow(0));
}

// Where the cell's name lies, away from its cover and its links.
QPoint nameOf(SongCell* cell) { return (layoutOf(cell)->titleAt + QPointF(20, -4)).toPoint(); }

// The pointer rests on the cell's name, or leaves the cell.
void hover(SongCell* cell)
{
    QWidget* viewport = cell->list()->viewport();
    const QPoint at = nameOf(cell);
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
}

void leave(SongCell* cell)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(cell->list()->viewport(), &leave);
}

// The mean brightness of the cell's cover as drawn.
double coverBrightness(SongCell* cell)
{
    const QImage shot = cell->list()->viewport()->grab().toImage();
    const QRect box = layoutOf(cell)->coverBox.toAlignedRect().adjusted(4, 4, -4, -4);
    double sum = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) sum += qGray(shot.pixel(x, y));
    return sum / (box.width() * box.height());
}

}  // namespace

// The song grid over the fixture's state: its pages and columns for a table
// of track counts, turning pages by the arrows and by the wheel, and its
// cells played, liked and opened for real.
class TestSongGrid : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FixtureApp> app_;
    std::unique_ptr<QWidget> window_;
    motion::ManualClock clock_;

    AppState& app() { return **app_; }
    const ViewFixture& fixture() { return app_->fixture; }

    SongGrid* show(Section section)
    {
        window_ = std::make_unique<QWidget>();
        auto* grid = new SongGrid(app(), fixture().sourceId(), std::move(section), window_.get());
        window_->resize(kWidth, grid->height());
        grid->setGeometry(0, 0, kWidth, grid->height());
        window_->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window_.get())); }();
        return grid;
    }

    void step(int ms)
    {
        for (int done = 0; done < ms; done += 16) clock_.advance(16);
    }

    static void click(QWidget* target, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(target, button, {}, target->rect().center());
    }

    // A double click on the cell's name, away from its cover and its links.
    static void doubleClick(SongCell* cell)
    {
        QTest::mouseDClick(cell->list()->viewport(), Qt::LeftButton, {}, nameOf(cell));
    }

    static void clickAt(SongCell* cell, QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(cell->list()->viewport(), button, {}, at.toPoint());
    }

    static bool wheel(QWidget* target, QPoint delta)
    {
        const QPointF at(target->rect().center());
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(target, &event);
        return event.isAccepted();
    }

    // The cell's left edge in the grid's page view, which shows [0, kWidth).
    static int shownLeft(SongCell* cell) { return cell->mapTo(cell->parentWidget()->parentWidget(), QPoint()).x(); }

    QList<data::Track> playable(const Section& section)
    {
        QList<data::Track> out;
        for (const Track& t : section.tracks)
            if (!t.unavailable) out << data::Track::of(t.withSource(fixture().sourceId()));
        return out;
    }

private slots:
    void initTestCase() { motion::setClock(&clock_); }
    void cleanupTestCase() { motion::setClock(nullptr); }

    void init() { app_ = std::make_unique<FixtureApp>(); }

    void cleanup()
    {
        menu::closeMenu();
        window_.reset();
        app_.reset();
    }

    void pagesHoldTwelveInThreeColumns_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("rows");
        // Tracks per column on the first and on the last page.
        QTest::addColumn<QList<int>>("firstColumns");
        QTest::addColumn<QList<int>>("lastColumns");
        QTest::newRow("5: one page, no pager") << 5 << 1 << 2 << QList<int>{2, 2, 1} << QList<int>{2, 2, 1};
        QTest::newRow("4: the third column empty") << 4 << 1 << 2 << QList<int>{2, 2, 0} << QList<int>{2, 2, 0};
        QTest::newRow("12: one full page") << 12 << 1 << 4 << QList<int>{4, 4, 4} << QList<int>{4, 4, 4};
        QTest::newRow("13: one left for the second page") << 13 << 2 << 4 << QList<int>{4, 4, 4} << QList<int>{1, 0, 0};
        QTest::newRow("15: three on the second page") << 15 << 2 << 4 << QList<int>{4, 4, 4} << QList<int>{1, 1, 1};
    }

    void pagesHoldTwelveInThreeColumns()
    {
        QFETCH(int, count);
        QFETCH(int, pages);
        QFETCH(int, rows);
        QFETCH(QList<int>, firstColumns);
        QFETCH(QList<int>, lastColumns);
        SongGrid* grid = show(firstTracks(fixture(), count));
        QCOMPARE(grid->pages(), pages);
        QCOMPARE(grid->rows(), rows);
        QCOMPARE(grid->gridHeight(), rows * SongCell::kHeight);
        QCOMPARE(grid->height(), Head::kHeight + 12 + rows * SongCell::kHeight);
        QCOMPARE(bool(grid->nextButton()), pages > 1);
        QCOMPARE(bool(grid->previousButton()), pages > 1);

        const double columnWidth = (kWidth - 2.0 * 32) / 3;
        const auto columnsOf = [&](int page) -> QList<int> {
            QList<int> perColumn{0, 0, 0};
            const QList<SongCell*> cells = grid->cellsOf(page);
            for (int i = 0; i < cells.size(); ++i) {
                const int left = cells[i]->x() - page * kWidth;
                const int column = int(std::lround(left / (columnWidth + 32)));
                ++perColumn[column];
                // Cells fill a column top-down before the next column.
                if (cells[i]->y() != grid->cellPlace(i, int(cells.size())).y() * SongCell::kHeight) return {};
                if (cells[i]->height() != SongCell::kHeight) return {};
            }
            return perColumn;
        };
        QCOMPARE(columnsOf(0), firstColumns);
        QCOMPARE(columnsOf(pages - 1), lastColumns);
    }

    void theArrowsAndASidewaysWheelTurnThePages()
    {
        SongGrid* grid = show(trending(fixture()));
        QCOMPARE(grid->pages(), 2);
        QVERIFY(!grid->previousButton()->isEnabled());
        QVERIFY(grid->nextButton()->isEnabled());
        SongCell* thirteenth = grid->cellsOf(1).first();
        QCOMPARE(shownLeft(thirteenth), kWidth);

        click(grid->nextButton());
        step(200);
        QVERIFY(grid->slidePosition() > 0.5 && grid->slidePosition() < 1);
        QCOMPARE(grid->pageIndex(), 0);
        step(300);
        QCOMPARE(grid->slidePosition(), 1.0);
        QCOMPARE(grid->pageIndex(), 1);
        QCOMPARE(shownLeft(thirteenth), 0);
        QVERIFY(grid->previousButton()->isEnabled());
        QVERIFY(!grid->nextButton()->isEnabled());

        // An upright wheel is left to the page around the grid; a sideways
        // one turns the page, and not past the last one.
        QVERIFY(!wheel(grid, QPoint(0, -120)));
        QVERIFY(wheel(grid, QPoint(-120, 0)));
        step(500);
        QCOMPARE(grid->pageIndex(), 1);
        QVERIFY(wheel(grid, QPoint(120, 0)));
        // Wheel notches during the slide do not add pages.
        step(100);
        QVERIFY(wheel(grid, QPoint(120, 0)));
        step(400);
        QCOMPARE(grid->pageIndex(), 0);
        QCOMPARE(shownLeft(grid->cellsOf(0).first()), 0);
        QVERIFY(!grid->previousButton()->isEnabled());
        QVERIFY(grid->nextButton()->isEnabled());

        click(grid->previousButton());
        step(500);
        QCOMPARE(grid->pageIndex(), 0);
    }

    void aDoubleClickPlaysTheGridFromThatCell_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("start");
        QTest::newRow("before the unavailable tracks") << 2 << 2;
        QTest::newRow("after them: counted among the playable") << 7 << 5;
        QTest::newRow("on the second page") << 13 << 11;
    }

    void aDoubleClickPlaysTheGridFromThatCell()
    {
        QFETCH(int, cell);
        QFETCH(int, start);
        const Section section = trending(fixture());
        SongGrid* grid = show(section);
        if (cell >= SongGrid::kPerPage) {
            grid->_go(1);
            step(500);
        }
        SongCell* target = grid->cellsOf(cell / SongGrid::kPerPage).value(cell % SongGrid::kPerPage);

        // A single click on the row does not play.
        clickAt(target, nameOf(target));
        QVERIFY(app().queue().isEmpty());

        doubleClick(target);
        QTRY_COMPARE(names(app().queue()), names(playable(section)));
        QCOMPARE(app().index(), start);
        QCOMPARE(app().queueName(), section.title);
        QTRY_VERIFY(target->state().current);
        QVERIFY(!names(app().queue()).contains(grid->tracks()[kUnavailable].name));
    }

    void anUnavailableTrackDoesNotPlayAndPlayAllSkipsIt()
    {
        const Section section = trending(fixture());
        SongGrid* grid = show(section);
        SongCell* unavailable = grid->cellsOf(0)[kUnavailable];
        QVERIFY(unavailable->state().unavailable);
        // Its cover offers no play button and it is not lit under the pointer.
        QCOMPARE(layoutOf(unavailable)->playSpan, -1);

        doubleClick(unavailable);
        clickAt(unavailable, layoutOf(unavailable)->coverBox.center());
        QTest::qWait(50);
        QVERIFY(app().queue().isEmpty());
        const double rest = coverBrightness(unavailable);
        hover(unavailable);
        QTRY_VERIFY(unavailable->state().hovered);
        QCOMPARE(TrackRowView::fillOf(SongCell::look(), unavailable->state()), 0.0);
        QCOMPARE(coverBrightness(unavailable), rest);

        click(grid->playAllButton());
        QTRY_COMPARE(names(app().queue()), names(playable(section)));
        QCOMPARE(app().index(), 0);
        QCOMPARE(app().queueName(), section.title);

        // Nothing to play: the button is off.
        Section none = section;
        none.tracks = {section.tracks[kUnavailable]};
        SongGrid* empty = show(none);
        QVERIFY(!empty->playAllButton()->isEnabled());
    }

    // Under the pointer the cover darkens under a play button; the current
    // track's cover stays dark under the equaliser once the pointer leaves.
    void theCoverPlaysAndThenPausesTheCurrentTrack()
    {
        SongGrid* grid = show(trending(fixture()));
        SongCell* cell = grid->cellsOf(0)[1];
        const double rest = coverBrightness(cell);
        hover(cell);
        QTRY_VERIFY(cell->state().hovered);
        QTRY_VERIFY(coverBrightness(cell) < rest - 10);
        const QPointF cover = layoutOf(cell)->coverBox.center();

        clickAt(cell, cover);
        QTRY_VERIFY(cell->state().current && app().playing());
        const qint64 entries = app().queue().size();
        clickAt(cell, cover);
        QTRY_VERIFY(!app().playing());
        QVERIFY(cell->state().current);
        clickAt(cell, cover);
        QTRY_VERIFY(app().playing());
        // Toggled, not started again.
        QCOMPARE(app().queue().size(), entries);
        QCOMPARE(app().index(), 1);

        leave(cell);
        QTRY_VERIFY(!cell->state().hovered);
        QVERIFY(coverBrightness(cell) < rest - 10);
    }

    // The heart shows while the cell is hovered or its track liked; the name
    // gives it its room only while it shows.
    void theHeartShowsWhileHoveredOrLikedAndLikes()
    {
        SongGrid* grid = show(trending(fixture()));
        SongCell* cell = nullptr;
        for (SongCell* c : grid->cellsOf(0))
            if (!c->state().liked && !c->state().unavailable) cell = c;
        QVERIFY(cell);
        QVERIFY(layoutOf(cell)->heartBox.isEmpty());
        const double wide = layoutOf(cell)->artists.width();

        hover(cell);
        QTRY_VERIFY(!layoutOf(cell)->heartBox.isEmpty());
        const TrackRowLayout* shown = layoutOf(cell);
        QVERIFY(shown->artists.width() < wide);
        PaintedListDelegate* rows = cell->list()->delegate();
        QCOMPARE(rows->spanName(0, *shown, shown->heartSpan), l10n::L().actionLike());
        clickAt(cell, shown->heartBox.center());
        QTRY_VERIFY(app().liked().contains(cell->track().key()));
        QTRY_VERIFY(cell->state().liked);
        QCOMPARE(rows->spanName(0, *layoutOf(cell), layoutOf(cell)->heartSpan), l10n::L().actionUnlike());

        leave(cell);
        QTRY_VERIFY(!cell->state().hovered);
        QVERIFY(!layoutOf(cell)->heartBox.isEmpty());
    }

    void aSecondaryClickOpensTheTrackMenu()
    {
        SongGrid* grid = show(trending(fixture()));
        SongCell* cell = grid->cellsOf(0)[kUnavailable + 1];
        clickAt(cell, nameOf(cell), Qt::RightButton);
        QTRY_VERIFY(menu::openMenu());
        // The row stays lit while its menu is open.
        QCOMPARE(cell->list()->hoveredRow(), 0);
        QVERIFY(app().queue().isEmpty());
    }
};

QTEST_MAIN(TestSongGrid)
#include "tst_song_grid.moc"

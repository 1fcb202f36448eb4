/*
 * Placeholders are checked against what they stand for: a loaded page's sections and a skeleton's
 * sections are both reduced to short words such as "shelf" or "grid+", which can be compared as
 * lists. Entries of the form "shelf:10" carry a section's kind and count from the remembered
 * layout into the skeleton. The sweep is tested on a manual clock set by init(), and its light is
 * measured as grey levels in grabs over black. Further tests cover how much memory the painted
 * bones take, the back button of the detail pages, and the sizes worked out for shelves, grids and
 * chip rows.
 */
#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "pages/common/loaded.h"
#include "pages/home/card_grid.h"
#include "pages/home/chart_cards.h"
#include "pages/home/layout_spec.h"
#include "pages/home/modes_section.h"
#include "pages/home/shelf.h"
#include "pages/home/song_grid.h"
#include "pages/skeletons/home_skeleton.h"
#include "pages/skeletons/page_skeletons.h"
#include "pages/skeletons/shine.h"
#include "pages/source/discover_view.h"
#include "pages/source/page_header.h"
#include "pages/source/remote_home_page.h"
#include "support/app_state_test_access.h"
#include "support/test_files.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/kept_layers.h"
#include "ui/motion.h"

using home_skeleton::CategoryBones;
using home_skeleton::HomeSkeleton;
using home_skeleton::SkeletonSections;

namespace {

// What a page's section view draws: its kind, "grid+" for a titled grid.
QString kindOf(const QWidget* view)
{
    if (qobject_cast<const ModesSection*>(view)) return QStringLiteral("modes");
    if (qobject_cast<const Shelf*>(view)) return QStringLiteral("shelf");
    if (qobject_cast<const SongGrid*>(view)) return QStringLiteral("songs");
    if (qobject_cast<const ChartCards*>(view)) return QStringLiteral("charts");
    if (auto* grid = qobject_cast<const CardGrid*>(view))
        return grid->section().title.isEmpty() ? QStringLiteral("grid") : QStringLiteral("grid+");
    // An unknown view gives an empty word, which matches no placeholder, so the list comparison
    // fails instead of skipping it.
    return {};
}

QString kindOf(const home_skeleton::Section& section)
{
    // The section's kind() already uses the words above; only the mark for a titled grid has to be
    // added.
    auto* grid = dynamic_cast<const home_skeleton::Grid*>(&section);
    return section.kind() + (grid && grid->titled() ? QStringLiteral("+") : QString());
}

QStringList kindsOf(const SkeletonSections* sections)
{
    QStringList out;
    for (const auto& section : sections->sections()) out << kindOf(*section);
    return out;
}

// Rebuilds the entries in the form in which a layout is remembered, kind and count with a colon
// between, so a skeleton can be compared with the stored list directly.
QStringList entriesOf(const SkeletonSections* sections)
{
    QStringList out;
    for (const auto& section : sections->sections()) out << kindOf(*section) + u':' + QString::number(section->count());
    return out;
}

// How a placeholder lays itself out at a width.
QString describe(const home_skeleton::Section& section, int width)
{
    using namespace home_skeleton;
    if (auto* modes = dynamic_cast<const Modes*>(&section))
        return QStringLiteral("heroes %1, tile rows %2").arg(modes->heroes()).arg(modes->tileRows());
    if (auto* shelf = dynamic_cast<const home_skeleton::Shelf*>(&section)) {
        const home_skeleton::Shelf::Layout l = shelf->layoutFor(width);
        return QStringLiteral("columns %1, side %2, rows %3, needed %4, shown %5, fade %6")
            .arg(l.columns)
            .arg(l.side)
            .arg(l.rows)
            .arg(l.needed)
            .arg(l.shown)
            .arg(l.fade);
    }
    // The songs and the modes are described without the width; only shelves and grids are laid out
    // for it here.
    if (auto* songs = dynamic_cast<const Songs*>(&section))
        return QStringLiteral("bars %1, per column %2%3")
            .arg(songs->shown())
            .arg(songs->perColumn())
            .arg(songs->paged() ? QStringLiteral(", pager") : QString());
    if (auto* grid = dynamic_cast<const Grid*>(&section)) {
        const Grid::Layout l = grid->layoutFor(width);
        return QStringLiteral("columns %1, side %2, shown %3, rows %4")
            .arg(l.columns)
            .arg(l.side)
            .arg(l.shown)
            .arg(l.rows);
    }
    // Whatever is none of the four kinds above is taken for charts, which have no numbers to
    // describe.
    return QStringLiteral("charts");
}

// Reads one channel only, which is enough for grey bones on black; 0 means that nothing was drawn
// there.
int grey(const QImage& image, int x, int y) { return qGreen(image.pixel(x, y)); }

// A black window holding one view at a fixed size.
class Host : public QWidget {
public:
    // Takes ownership of the view by becoming its parent. The view gets its geometry once and no
    // layout follows it, so the pixel positions in a test stay fixed. It appears with the host,
    // since it was never hidden explicitly.
    explicit Host(QWidget* view, QSize size = {1000, 700})
    {
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
        setAutoFillBackground(true);
        resize(size);
        view->setParent(this);
        view->setGeometry(rect());
    }
};

}  // namespace

// The loading placeholders: the home page's in the shape the page
// remembered, the detail pages', and the highlight sweeping over them.
class TestSkeletons : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FixtureApp> app_;
    motion::ManualClock clock_;

    AppState& app() { return **app_; }

    Route route(bool discover)
    {
        return (discover ? Route::discover() : Route::home()).withSource(app_->fixture.sourceId());
    }

private slots:
    // The clock is global, so each test starts on the manual one; a test that needs real time
    // takes it off again.
    void init() { motion::setClock(&clock_); }
    // The app goes first, while the clock it may have used is still set.
    void cleanup()
    {
        app_.reset();
        motion::setClock(nullptr);
    }

    // The second number is how many rows of chips the discover page is expected to have remembered
    // for its placeholder.
    void aRememberedLayoutRepeatsThePage_data()
    {
        QTest::addColumn<bool>("discover");
        QTest::addColumn<int>("chipRows");
        QTest::newRow("home") << false << 0;
        QTest::newRow("discover, with its chip rows") << true << 3;
    }

    void aRememberedLayoutRepeatsThePage()
    {
        QFETCH(bool, discover);
        QFETCH(int, chipRows);
        // The pages here load by themselves through the event loop, so real time replaces the
        // manual clock, which nothing in this test advances.
        motion::setClock(nullptr);
        app_ = std::make_unique<FixtureApp>();
        QStringList drawn;
        int firstTop = 0;
        QString key;
        {
            // Lives in its own block, so the page is gone before the state it refers to is
            // disposed.
            RemoteHomePage page(app(), route(discover));
            page.resize(1200, 900);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            QTRY_COMPARE(page.display(), LoadedView::Display::data);
            for (QWidget* view : page.sections()) drawn << kindOf(view);
            QVERIFY(!drawn.isEmpty());
            // The data may be there before the layout has run; the first section's position is
            // only worth keeping once it has a width.
            QTRY_VERIFY(page.sections().first()->width() > 0);
            firstTop = page.sections().first()->y();
            key = page.layoutKey();
        }

        // The next start: the state reads what the page remembered; no data
        // yet (the stored answers of the first run are dropped).
        const QString answers = AppStateTestAccess(app()).store->root();
        // Only the state is replaced. The fixture stays, and with it the settings the new state
        // reads; the path of the stored answers was taken beforehand because the old state is gone
        // when they are removed.
        app_->app->dispose();
        app_->app.reset();
        QVERIFY(QDir(answers).removeRecursively());
        app_->app = std::make_unique<AppState>();
        useViewFixture(app(), app_->fixture);
        // (The source answers on a later turn of the event loop.)
        RemoteHomePage page(app(), route(discover));
        // Checked before the event loop turns again, so the source has had no chance to answer and
        // the placeholders must be up.
        QCOMPARE(page.display(), LoadedView::Display::waiting);
        if (discover) {
            // The discover page keeps its heading; the placeholders of the
            // tab strip and of the remembered chip rows stand in its bars and
            // the section placeholders in its body.
            SkeletonSections* sections = page.discover()->skeleton();
            QVERIFY(sections);
            QCOMPARE(kindsOf(sections), drawn);
            QCOMPARE(entriesOf(sections), app().homeLayout(key));
            QVERIFY(page.header());
            // value(0) gives null when there are no bars, so the check below fails cleanly instead
            // of reading past the list.
            auto* bones = qobject_cast<CategoryBones*>(page.discover()->barViews().value(0));
            QVERIFY(bones);
            QVERIFY(bones->tabs());
            QCOMPARE(bones->groups(), chipRows);
        } else {
            auto* skeleton = qobject_cast<HomeSkeleton*>(page.shownPage());
            QVERIFY(skeleton);
            QCOMPARE(kindsOf(skeleton->sections()), drawn);
            QCOMPARE(entriesOf(skeleton->sections()), app().homeLayout(key));
            // The page's heading comes first.
            QCOMPARE(skeleton->head().size(), 1);
            QVERIFY(qobject_cast<PageHeader*>(skeleton->head().first().data()));
            // The first placeholder stands where the first section will.
            QCOMPARE(HomeSkeleton::kTop + skeleton->head().first()->height() + SkeletonSections::kFirstGap, firstTop);
        }
        // The same size as the first page had.
        page.resize(1200, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // The data arrive in the same shape.
        QTRY_COMPARE(page.display(), LoadedView::Display::data);
        QStringList arrived;
        for (QWidget* view : page.sections()) arrived << kindOf(view);
        QCOMPARE(arrived, drawn);
    }

    void aMissingOrMalformedLayoutFallsBack_data()
    {
        QTest::addColumn<QByteArray>("prefs");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("drawn");
        // The defaults depend on the key: a home page without a usable layout gets these three
        // sections, a discover page the two below.
        const QStringList home{"modes:5", "shelf:10", "songs:12"};
        const QStringList discover{"shelf:14", "songs:12"};
        QTest::newRow("no settings file") << QByteArray() << "src" << home;
        QTest::newRow("no settings file, discover") << QByteArray() << "src/discover" << discover;
        // Two closing braces are missing, so the whole file is refused although the list inside it
        // is complete.
        QTest::newRow("not JSON") << QByteArray(R"({"homeLayout":{"src":["shelf:3"])") << "src" << home;
        QTest::newRow("layouts not a map") << QByteArray(R"({"homeLayout":["shelf:3"]})") << "src" << home;
        // Both keys hold a value of the wrong type, a string and a map, so neither can stand in
        // for the other.
        QTest::newRow("the page's layout not a list")
            << QByteArray(R"({"homeLayout":{"src":"shelf:3","src/discover":{"shelf":3}}})") << "src/discover"
            << discover;
        QTest::newRow("only another page's layout")
            << QByteArray(R"({"homeLayout":{"src/discover":["shelf:3"]}})") << "src" << home;
        // Entries are read one by one: those that draw nothing are left out.
        QTest::newRow("entries that draw nothing")
            << QByteArray(
                   R"({"homeLayout":{"src":["modes:0","shelf","shelf:","shelf:x","shelf:-2","lists:4","chips:3",7,"songs:3"]}})")
            << "src" << QStringList{"songs:3"};
        QTest::newRow("every kind")
            << QByteArray(R"({"homeLayout":{"src":["grid:40","grid+:2","charts:10","modes:1","shelf:13","songs:20"]}})")
            << "src" << QStringList{"grid:40", "grid+:2", "charts:10", "modes:1", "shelf:13", "songs:20"};
        // An empty list is a valid layout and not a missing one, so the default does not step in.
        QTest::newRow("an empty list draws only the head")
            << QByteArray(R"({"homeLayout":{"src":[]}})") << "src" << QStringList{};
    }

    // The default replaces a list that is missing or not a list; a real list is kept even when
    // most of its entries fall away. In the row with odd entries, a zero, absent, non-numeric or
    // negative count, an unknown kind and a bare number are all dropped, so of nine entries only
    // "songs:3" is drawn.
    void aMissingOrMalformedLayoutFallsBack()
    {
        QFETCH(QByteArray, prefs);
        QFETCH(QString, key);
        QFETCH(QStringList, drawn);
        // Comes first, so that the settings path and the state made below are looked up inside the
        // temporary home.
        TempHome home;
        // An empty value writes no file at all, which is the "no settings file" case.
        if (!prefs.isEmpty()) writeBytes(AppState::_prefsPath(), prefs);
        AppState app;
        auto* head = new QWidget;
        // A fixed height of 30 px and a free width make the head's expected geometry easy to
        // state.
        head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        head->setFixedHeight(30);
        HomeSkeleton skeleton({head}, home_layout::layoutOf(app, key));
        QCOMPARE(entriesOf(skeleton.sections()), drawn);
        skeleton.resize(1000, 700);
        skeleton.show();
        QVERIFY(QTest::qWaitForWindowExposed(&skeleton));
        // The head comes first, the sections below it.
        QTRY_COMPARE(head->geometry(),
                     QRect(HomeSkeleton::kSide, HomeSkeleton::kTop, 1000 - 2 * HomeSkeleton::kSide, 30));
        // The sections' widget starts directly under the head; the gap before the first section
        // lies inside that widget.
        QCOMPARE(skeleton.sections()->y(), HomeSkeleton::kTop + 30);
        // The widget must be at least as tall as its sections need at this width, or the last ones
        // would be cut off.
        QVERIFY(skeleton.sections()->height() >= skeleton.sections()->heightForWidth(skeleton.sections()->width()));
        app.dispose();
    }

    void aPlaceholderTakesItsSectionsShape_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("layout");
        QTest::newRow("one mode: one hero, no tiles") << "modes:1" << 1000 << "heroes 1, tile rows 0";
        // Two modes become heroes and the rest tiles, three to a row: five modes leave three tiles
        // in one row, six leave four and need a second.
        QTest::newRow("five modes: a row of three tiles") << "modes:5" << 1000 << "heroes 2, tile rows 1";
        QTest::newRow("six modes: a second tile row") << "modes:6" << 1000 << "heroes 2, tile rows 2";
        // The numbers fit five and a half cards with gaps of 24 px: 5.5 × 160 + 5 × 24 = 1000. So
        // a sixth card is half in view, and the fade covers that half and its gap, 80 + 24 = 104.
        QTest::newRow("ten on a shelf overflow one row")
            << "shelf:10" << 1000 << "columns 5, side 160, rows 1, needed 10, shown 6, fade 104";
        // Thirteen cards in two rows need seven columns, of which the five full ones and the cut
        // one are drawn.
        QTest::newRow("thirteen on a shelf take two rows")
            << "shelf:13" << 1000 << "columns 5, side 160, rows 2, needed 7, shown 6, fade 104";
        // Nothing overflows, so no cut card is added and there is no fade.
        QTest::newRow("three on a shelf fit")
            << "shelf:3" << 1000 << "columns 5, side 160, rows 1, needed 3, shown 3, fade 0";
        // Three and a half cards with three gaps leave 228 / 3.5 = 65.1, cut to 65. Ten cards in
        // two rows need five columns; four are drawn, and the fade is 32.5 + 24 = 56.5.
        QTest::newRow("a narrow shelf keeps three columns, two rows")
            << "shelf:10" << 300 << "columns 3, side 65, rows 2, needed 5, shown 4, fade 56.5";
        // Two rows of five hold ten cards; the other thirty get no placeholder.
        QTest::newRow("a grid shows two rows at most") << "grid:40" << 1000 << "columns 5, side 180, shown 10, rows 2";
        QTest::newRow("a wide grid") << "grid+:7" << 2100 << "columns 10, side 188, shown 7, rows 1";
        QTest::newRow("three songs: one bar per column") << "songs:3" << 1000 << "bars 3, per column 1";
        // Twelve bars make three columns of four; the songs beyond them show only as the pager.
        QTest::newRow("twenty songs: twelve bars and a pager") << "songs:20" << 1000 << "bars 12, per column 4, pager";
        QTest::newRow("charts") << "charts:10" << 1000 << "charts";
    }

    void aPlaceholderTakesItsSectionsShape()
    {
        QFETCH(QString, entry);
        QFETCH(int, width);
        QFETCH(QString, layout);
        // The section is built from its entry alone and asked for its layout, so no widget has to
        // be shown.
        const auto section = home_skeleton::_section(entry);
        QVERIFY(section);
        QCOMPARE(describe(*section, width), layout);
    }

    void theSweepRunsOnTheClockOnlyWhileShown()
    {
        // Songs bars across the width: three columns, 32 px apart.
        auto* skeleton = new HomeSkeleton({}, {QStringLiteral("songs:12")});
        Host host(skeleton);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        SkeletonSections* sections = skeleton->sections();
        QTRY_COMPARE(sections->width(), 1000 - 2 * HomeSkeleton::kSide);
        skeleton::ShineController* sweep = sections->controller();
        // Read again after the skeleton is deleted at the end, so it must not belong to the
        // skeleton.
        motion::Ticker* ticker = motion::Ticker::of(skeleton);
        QVERIFY(sweep->running());
        QVERIFY(ticker->active());

        // The first bar row of the middle column and the gap below it; the
        // band's centre is at half the sections' width once half the sweep
        // has passed.
        const QPoint origin = sections->mapTo(&host, QPoint(0, sections->tops().first()));
        const int middle = origin.x() + sections->width() / 2;
        // A tenth of the way in, far from the band when it stands in the middle, so this point
        // shows the bones' resting grey.
        const int left = origin.x() + sections->width() / 10;
        // The first bar starts 32 + 12 + 8 = 52 px below the section's top and is 40 px high, so
        // 20 px more reach its middle. The gap is read 8 px below the bar's lower edge.
        const int bar = origin.y() + 32 + 12 + 8 + 20;
        const int gap = origin.y() + 32 + 12 + 8 + 40 + 8;

        QImage shot = host.grab().toImage();
        const int rest = grey(shot, left, bar);
        QVERIFY(rest > 0);
        // Before the clock moves both points have the same grey, so a later difference comes from
        // the band.
        QCOMPARE(grey(shot, middle, bar), rest);

        // One sweep lasts 1400 ms: 700 ms bring the value to 0.5, where the band's shift is zero.
        clock_.advance(700);
        QCOMPARE(sweep->value(), 0.5);
        QVERIFY(qAbs(sections->shine()->slide().shift) < 1e-9);
        shot = host.grab().toImage();
        QCOMPARE(grey(shot, left, bar), rest);
        QVERIFY2(grey(shot, middle, bar) >= rest + 5, qPrintable(QString::number(grey(shot, middle, bar))));
        // Between the bars the band lights nothing.
        QCOMPARE(grey(shot, middle, gap), 0);

        // Hidden, nothing ticks and the sweep holds its place.
        host.hide();
        QVERIFY(!sweep->running());
        QVERIFY(!ticker->active());
        // Time that passes while hidden must not count; otherwise the value would jump to 0.75
        // here.
        clock_.advance(350);
        QCOMPARE(sweep->value(), 0.5);
        // Hidden explicitly as well, so showing the host again does not bring it back and the
        // sweep has to stay still.
        skeleton->hide();
        host.show();
        QVERIFY(!sweep->running());
        QVERIFY(!ticker->active());

        // Shown again it goes on from there and starts over after a period.
        skeleton->show();
        QVERIFY(sweep->running());
        clock_.advance(350);
        QCOMPARE(sweep->value(), 0.75);
        clock_.advance(700);
        // 0.75 plus half a period is 1.25, which wraps to 0.25.
        QCOMPARE(sweep->value(), 0.25);

        // A new list keeps the sweep going and the same controller.
        sections->setEntries({QStringLiteral("charts:2")});
        // setEntries() replaces the sections but keeps the controller, so the pointer taken at the
        // start is still good.
        QCOMPARE(kindsOf(sections), QStringList{"charts"});
        QCOMPARE(sections->controller(), sweep);
        QVERIFY(sweep->running());

        // Deleted ahead of its host, which simply loses the child; with no sweep left, the ticker
        // must stop.
        delete skeleton;
        QVERIFY(!ticker->active());
    }

    void thePageSkeletonsGoBackAndSweep_data()
    {
        // The number beside each page is how many separately painted areas with a sweep its
        // skeleton has.
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("shines");
        QTest::newRow("album") << "album" << 2;
        QTest::newRow("artist") << "artist" << 1;
        QTest::newRow("playlist") << "playlist" << 2;
    }

    void thePageSkeletonsGoBackAndSweep()
    {
        QFETCH(QString, page);
        QFETCH(int, shines);
        app_ = std::make_unique<FixtureApp>();
        // Two pages are visited so that the history has an entry for the back button to return to.
        app().go(QStringLiteral("/library/songs"));
        app().go(QStringLiteral("/search"));
        PageSkeleton* skeleton = nullptr;
        if (page == QLatin1String("album")) skeleton = new AlbumSkeleton(app());
        if (page == QLatin1String("artist")) skeleton = new ArtistSkeleton(app());
        if (page == QLatin1String("playlist")) skeleton = new PlaylistSkeleton(app());
        Host host(skeleton, {1280, 900});
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(skeleton->shines().size(), shines);
        for (skeleton::Shine* shine : skeleton->shines()) {
            QVERIFY(shine->controller()->running());
            QVERIFY(shine->width() > 0 && shine->height() > 0);
        }
        clock_.advance(350);
        // A quarter of the 1400 ms period; the areas of one page must all stand at the same place.
        for (skeleton::Shine* shine : skeleton->shines()) QCOMPARE(shine->controller()->value(), 0.25);

        // The page never loads; its back button still leaves it.
        BackBtn* back = skeleton->backButton();
        QVERIFY(back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
        // The page before the last one visited, so the click went back one step.
        QTRY_COMPARE(app().path(), QStringLiteral("/library/songs"));

        host.hide();
        for (skeleton::Shine* shine : skeleton->shines()) QVERIFY(!shine->controller()->running());
    }

    // Bones far below the view are painted only once the view reaches them:
    // a tall column of placeholders costs what shows, and nothing of it goes
    // missing further down.
    void bonesArePaintedAsFarDownAsTheViewReaches()
    {
        // The painting function below keeps a reference to this list, so it is declared before the
        // view that owns the placeholder and outlives it.
        QList<int> paintedHeights;
        auto* shine = new skeleton::Shine([&](QPainter& painter, const QSizeF& size) {
            // The height of the surface being painted on, not of the placeholder, tells how far
            // down the bones were really made.
            paintedHeights << painter.device()->height();
            // Bars of 40 px every 100 px: in any view scrolled by a multiple of 100, y = 120 lies
            // in a bar and y = 160 in a gap.
            for (int y = 0; y < int(size.height()); y += 100)
                painter.fillRect(QRectF(0, y, size.width(), 40), Qt::white);
        });
        shine->setFixedSize(300, 3000);
        QScrollArea view;
        QPalette black = view.palette();
        black.setColor(QPalette::Window, Qt::black);
        black.setColor(QPalette::Base, Qt::black);
        view.setPalette(black);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(300, 200);
        view.setWidget(shine);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QImage shot = view.grab().toImage();
        QVERIFY(!paintedHeights.isEmpty());
        // The view shows 200 of 3000 px, so the painted surface must stay under half the full
        // height.
        QVERIFY2(paintedHeights.last() < 3000 / 2, qPrintable(QString::number(paintedHeights.last())));
        QVERIFY(grey(shot, 150, 120) > 0);
        QCOMPARE(grey(shot, 150, 160), 0);

        // The furthest scroll position: the view then covers 2800 to 3000 px.
        view.verticalScrollBar()->setValue(3000 - 200);
        shot = view.grab().toImage();
        // The last bar, from 2900 px down, at 100 px in the view.
        QVERIFY(grey(shot, 150, 120) > 0);
        QCOMPARE(grey(shot, 150, 160), 0);
        // Having reached the end, the surface covers the whole height.
        QCOMPARE(paintedHeights.last(), 3000);
    }

    // A placeholder made after another of the same size paints in the memory
    // the last one left, not in fresh memory, and nothing of the last one's
    // bones shows through.
    void aPlaceholderAfterAnotherTakesNoFreshMemory()
    {
        // Makes placeholders of one size that differ only in where their first bar starts, so
        // leftovers of one would be visible in the next. Each fills itself with black, being a
        // window of its own without a host.
        const auto shown = [](int firstBar) {
            auto* shine = new skeleton::Shine([firstBar](QPainter& painter, const QSizeF& size) {
                for (int y = firstBar; y < int(size.height()); y += 100)
                    painter.fillRect(QRectF(0, y, size.width(), 40), Qt::white);
            });
            shine->setAutoFillBackground(true);
            QPalette black = shine->palette();
            black.setColor(QPalette::Window, Qt::black);
            shine->setPalette(black);
            shine->resize(300, 200);
            return shine;
        };
        std::unique_ptr<QWidget> first(shown(0));
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        QVERIFY(grey(first->grab().toImage(), 150, 20) > 0);
        // Destroyed before the count is taken, so its memory is free for the next placeholder to
        // use.
        first.reset();
        // The count of layers made so far; it must not rise while the second placeholder is shown
        // and grabbed.
        const int made = kept_layers::made();

        std::unique_ptr<QWidget> second(shown(50));
        second->show();
        QVERIFY(QTest::qWaitForWindowExposed(second.get()));
        const QImage shot = second->grab().toImage();
        QCOMPARE(kept_layers::made(), made);
        // The first placeholder had a bar from 0 to 40 px, the second has its first from 50 to 90.
        // Black at 20 px proves the reused memory was cleared, and light at 70 px that the new
        // bones were painted.
        QCOMPARE(grey(shot, 150, 20), 0);
        QVERIFY(grey(shot, 150, 70) > 0);
    }

    void theArtistsCardsShareTheWidth()
    {
        QCOMPARE(ArtistSkeleton::cardSide(700), 100.0);
        // A width with no room for the cards gives a side of zero.
        QCOMPARE(ArtistSkeleton::cardSide(50), 0.0);
    }

    void theChipBarsFlowAndClip_data()
    {
        QTest::addColumn<bool>("tabs");
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Ten chips need 672 px on one line.
        QTest::newRow("nothing") << false << 0 << 1000 << 0;
        // The tab strip takes 32 + 48 = 80 px whether or not chip rows follow it.
        QTest::newRow("tabs only") << true << 0 << 1000 << 32 + 48;
        // Under the tabs come 16 px of space, then lines of 36 px with 8 px between them: 80 + 16
        // + 36 + 8 + 36 = 176.
        QTest::newRow("tabs and two groups") << true << 2 << 1000 << 32 + 48 + 16 + 36 + 8 + 36;
        // 672 px do not fit into 400, so the chips wrap onto a second line; without tabs the
        // height is 16 + 36 + 8 + 36 = 96.
        QTest::newRow("a group on two lines") << false << 1 << 400 << 16 + 36 + 8 + 36;
    }

    void theChipBarsFlowAndClip()
    {
        QFETCH(bool, tabs);
        QFETCH(int, groups);
        QFETCH(int, width);
        QFETCH(int, height);
        // Never shown: the height follows from the width that is passed in, not from the widget's
        // own size.
        CategoryBones bones(tabs, groups);
        QCOMPARE(bones.heightForWidth(width), height);
    }
};

QTEST_MAIN(TestSkeletons)
#include "tst_skeletons.moc"

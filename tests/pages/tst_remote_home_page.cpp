/*
 * Drives RemoteHomePage for a source's home and discover routes, together with the helpers that
 * pick section views and build the greeting. Most tests make a page for a route, show it, wait for
 * display() to reach a state and then read its widgets, its remembered layout or the calls the
 * source received. The answers come from the fixture's source, which a test can hold, fail or
 * overwrite, or from a script run as a plug-in in its worker. Faults, held answers and remembered
 * layouts are set up before the load they should affect, because a page starts loading by itself.
 * State lives in a FixtureApp made anew for each run, and the pages are locals that go before it
 * does.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <functional>

#include "l10n/l10n.h"
#include "pages/common/loaded.h"
#include "pages/common/notice.h"
#include "pages/common/page_scroll.h"
#include "pages/home/card_grid.h"
#include "pages/home/category_cards.h"
#include "pages/home/category_chip.h"
#include "pages/home/category_panel.h"
#include "pages/home/chart_cards.h"
#include "pages/home/home_section.h"
#include "pages/home/modes_section.h"
#include "pages/home/shelf.h"
#include "pages/home/song_grid.h"
#include "pages/home/theme_home_tokens.h"
#include "pages/skeletons/home_skeleton.h"
#include "pages/source/browse_bounds.h"
#include "pages/source/browse_sections.h"
#include "pages/source/card_wrap.h"
#include "pages/source/discover_bars.h"
#include "pages/source/discover_view.h"
#include "pages/source/page_header.h"
#include "pages/source/remote_home_page.h"
#include "pages/source/section_heading.h"
#include "pages/source/source_card.h"
#include "pages/source/theme_source_tokens.h"
#include "pages/source/track_list.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "state/routes.h"
#include "support/app_state_test_access.h"
#include "support/fixture_pages.h"
#include "support/gate.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/motion.h"
#include "ui/overhang.h"
#include "ui/tag_badge.h"
#include "ui/theme.h"

namespace {

// What a section view is: "modes", "shelf", "songs", "charts", "grid" or ""
// for none.
QString kindOf(const QWidget* view)
{
    // A null view fails each cast and ends at the empty string, which is how a section that gets
    // no view is reported. A widget of some other class ends there too, so an empty kind does not
    // tell the two apart.
    if (qobject_cast<const ModesSection*>(view)) return QStringLiteral("modes");
    if (qobject_cast<const Shelf*>(view)) return QStringLiteral("shelf");
    if (qobject_cast<const SongGrid*>(view)) return QStringLiteral("songs");
    if (qobject_cast<const ChartCards*>(view)) return QStringLiteral("charts");
    if (qobject_cast<const CardGrid*>(view)) return QStringLiteral("grid");
    return {};
}

// The fixture's source with the answers of chosen discover pages held at a
// gate until the test lets them through.
class HeldPagesSource : public FixtureSource {
public:
    using FixtureSource::FixtureSource;
    // Page arguments of "browse" to hold back, for example "rank:7". The set is consulted when a
    // call is answered, so an entry has to be added before the page asks for that category.
    QSet<QString> held;
    // One gate serves all held pages. answer() closes it, so a test only has to open it, and its
    // waiting() count shows when a held request has reached the source.
    Gate gate;

protected:
    // The parameters are taken by value because this coroutine may stay suspended at the gate long
    // after its caller's arguments are gone; the copies live in the coroutine's own frame. The
    // source must outlive the wait as well, since the code after it uses the base class again.
    QCoro::Task<Json> answer(QString op, QString argument) override
    {
        // Only a "browse" whose argument is listed waits. Other operations and other categories go
        // straight to the fixture, which lets a newer category overtake a held one.
        if (op == QLatin1String("browse") && held.contains(argument)) {
            // Closed for each held call just before it waits, so a held call that comes after an
            // earlier open() waits again.
            gate.closed = true;
            co_await gate.pass();
        }
        // The fixture is asked only after the gate has let the call through, so an answer or
        // failure changed during the wait is the one that counts.
        QCoro::Task<Json> answered = FixtureSource::answer(op, argument);
        co_return co_await std::move(answered);
    }
};

// A plug-in whose home and discover pages are written in its script.
const char* const kTunesScript = R"js(
const track = (id, name) => ({ id, name, artists: [{ id: 'ar-sine', name: 'Sine' }] });
const album = (id, name) => ({ id, name, artists: [{ id: 'ar-sine', name: 'Sine' }] });
export const home = async () => ({
  sections: [
    { title: 'Fresh', style: 'shelf', albums: [album('al-1', 'One'), album('al-2', 'Two')] },
    { title: 'Picks', style: 'songs', tracks: [track('t-1', 'Tone'), track('t-2', 'Hum'), track('t-3', 'Buzz')] },
    { title: 'Also', style: 'list', tracks: [track('t-4', 'Drone')], artists: [{ id: 'ar-pulse', name: 'Pulse' }] },
  ],
});
export const browse = async ({ page }) => {
  const current = page || 'top';
  const tabs = [
    { title: 'Top', page: 'top', selected: current === 'top' },
    { title: 'New', page: 'new', selected: current === 'new' },
  ];
  const sections = current === 'top'
    ? [{ title: 'Top songs', style: 'songs', tracks: [track('t-1', 'Tone'), track('t-2', 'Hum')] }]
    : [{ title: 'New albums', style: 'grid', albums: [album('al-3', 'Three')] },
       { title: 'New songs', style: 'songs', tracks: [track('t-5', 'Chirp')] }];
  return { tabs, filters: [], sections };
};
)js";

// A plug-in whose pages are far larger than a page can show: many
// sections, the first ones of huge lists, endless tabs and chips.
const char* const kHugeScript = R"js(
const many = (n, make) => Array.from({ length: n }, (_, i) => make(i));
const track = (i) => ({ id: 't' + i, name: 'Track ' + i });
const album = (i) => ({ id: 'al' + i, name: 'Album ' + i });
const styles = ['shelf', 'songs', 'grid', 'list'];
const sections = () => many(300, (s) => ({
  title: 'Section ' + s,
  style: styles[s % 4],
  tracks: many(s < 2 ? 3000 : 2, track),
  albums: many(s < 2 ? 3000 : 2, album),
}));
export const home = async () => ({ sections: sections() });
export const browse = async () => ({
  tabs: many(300, (i) => ({ title: 'Tab ' + i, page: 'p' + i, selected: i === 0 })),
  filters: many(30, (r) => many(r < 2 ? 300 : 2, (i) => ({ title: 'Chip ' + i, page: 'c' + r + '-' + i }))),
  sections: sections(),
});
)js";

// The animation clock stepped by hand while it lives.
struct SteppedClock {
    // Owned here while the animation code keeps only its address, so this object has to stay alive
    // for as long as that address is set.
    motion::ManualClock clock;
    // Pages are made after this object in the tests, so their animations run on the stepped clock
    // from the start. As the earlier local it is also destroyed after them.
    SteppedClock() { motion::setClock(&clock); }
    // A destructor's body runs before its members are destroyed, so the address is withdrawn while
    // the clock still exists.
    ~SteppedClock() { motion::setClock(nullptr); }
    // A copy would not set its own clock, yet its destructor would withdraw the one the first
    // object set; copying is therefore ruled out.
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;
    // Steps it a frame at a time, letting the event loop run between steps.
    void run(int ms)
    {
        // The time is rounded up to whole frames of 16 ms: run(64) makes 4 steps, run(500) makes
        // 32 and advances 512 ms, run(1000) makes 63 and advances 1008 ms. Zero or a negative time
        // does nothing.
        for (int done = 0; done < ms; done += 16) {
            clock.advance(16);
            QCoreApplication::processEvents();
        }
    }
};

// Where a view stands in its column: its widget less the room it paints into.
QRect placeOf(const QWidget* view)
{
    // The same room is taken off all four sides and the result stays in the parent's coordinates.
    // With a room of 10, a widget at (0, 90) of 220 x 120 stands at (10, 100) with 200 x 100. Gaps
    // measured on the raw geometry would come out too small by the room of both neighbours.
    const int room = overhang::of(view);
    return view->geometry().marginsRemoved(QMargins(room, room, room, room));
}

// Items drawn by the home-section views of a page (cards and song cells).
qsizetype drawnItems(const QList<QWidget*>& views)
{
    // Counts what was built, not what the source answered. Mode and chart sections match none of
    // the casts and add nothing.
    qsizetype items = 0;
    for (QWidget* view : views) {
        if (auto* shelf = qobject_cast<Shelf*>(view)) items += shelf->cards().size();
        if (auto* grid = qobject_cast<CardGrid*>(view)) items += grid->cards().size();
        if (auto* songs = qobject_cast<SongGrid*>(view)) items += songs->tracks().size();
    }
    return items;
}

}  // namespace

// The home sections chosen by style, and the home and discover pages of the
// fixture's source showing them.
class TestRemoteHomePage : public QObject {
    Q_OBJECT

private:
    // Behind a pointer so that init() and cleanup() can replace the whole application between
    // runs.
    std::unique_ptr<FixtureApp> app_;

    // The first star opens the unique_ptr, the second is FixtureApp's own operator giving the
    // state. It may only be used between init() and cleanup().
    AppState& app() { return **app_; }
    const ViewFixture& fixture() { return app_->fixture; }

    // The route carries the fixture's source id. Tests with another source call withSource() on
    // the result again, which puts their id in its place.
    Route route(bool discover)
    {
        return (discover ? Route::discover() : Route::home()).withSource(fixture().sourceId());
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so layouts
    // remembered, failures set or accounts cleared in one run do not reach the next.
    void init() { app_ = std::make_unique<FixtureApp>(); }
    // Called after a run that failed too. A failed check returns from the test function, which
    // destroys its local pages first, so they are gone before the state they refer to.
    void cleanup() { app_.reset(); }

    // Each row gives a style, the lists that hold items and the view expected for the pair. An
    // empty kind means that no home-section view is made, even when lists are filled.
    void aSectionsStyleChoosesItsView_data()
    {
        QTest::addColumn<QString>("style");
        // Which lists hold an item: m(odes), t(racks), a(lbums), r(tists), p(laylists).
        QTest::addColumn<QString>("lists");
        QTest::addColumn<QString>("kind");
        QTest::newRow("modes") << "modes"
                               << "m"
                               << "modes";
        // A style whose own list is empty is not replaced by another that could draw what is
        // there: the tracks and playlists of this row do not turn it into songs or charts.
        QTest::newRow("modes without modes, with tracks") << "modes"
                                                          << "tp"
                                                          << "";
        QTest::newRow("shelf of tracks only") << "shelf"
                                              << "t"
                                              << "shelf";
        QTest::newRow("shelf of artists only") << "shelf"
                                               << "r"
                                               << "shelf";
        // A shelf takes cards from tracks or artists alone, as the two rows before show, but modes
        // do not count as something to put on it.
        QTest::newRow("shelf of modes only") << "shelf"
                                             << "m"
                                             << "";
        QTest::newRow("songs") << "songs"
                               << "t"
                               << "songs";
        QTest::newRow("songs without tracks") << "songs"
                                              << "ap"
                                              << "";
        QTest::newRow("charts") << "charts"
                                << "p"
                                << "charts";
        QTest::newRow("charts without playlists") << "charts"
                                                  << "tar"
                                                  << "";
        QTest::newRow("grid of artists") << "grid"
                                         << "r"
                                         << "grid";
        QTest::newRow("grid of albums and playlists") << "grid"
                                                      << "ap"
                                                      << "grid";
        // Tracks fill a shelf but not a grid, so the two card styles are not interchangeable for
        // the same section.
        QTest::newRow("grid of tracks only") << "grid"
                                             << "t"
                                             << "";
        QTest::newRow("styles compare exactly") << "Shelf"
                                                << "a"
                                                << "";
        // Even with all five lists filled, "list" gets no view here. On a page such a section is
        // drawn by the generic views instead.
        QTest::newRow("an unknown style") << "list"
                                          << "mtarp"
                                          << "";
    }

    void aSectionsStyleChoosesItsView()
    {
        QFETCH(QString, style);
        QFETCH(QString, lists);
        QFETCH(QString, kind);
        // This section lends its lists to the section under test. Rows that fill only tracks, only
        // artists or only playlists expect a view, so it must hold items of each of these. value()
        // gives an empty section when the index is out of range, and those rows would then fail.
        const Section home = Browse::fromJson(view_fixture::homePage(fixture().catalogue())).sections.value(2);
        Section section;
        section.title = QStringLiteral("A section");
        section.style = style;
        if (lists.contains(u'm'))
            section.modes = Browse::fromJson(view_fixture::homePage(fixture().catalogue())).sections.value(0).modes;
        if (lists.contains(u't')) section.tracks = home.tracks;
        if (lists.contains(u'a')) section.albums = home.albums;
        if (lists.contains(u'r')) section.artists = home.artists;
        if (lists.contains(u'p')) section.playlists = home.playlists;
        // homeSection() hands back a widget without a parent here, so the unique_ptr has to delete
        // it. It also copes with a null result, which kindOf() reports as an empty string.
        std::unique_ptr<QWidget> view(home_sections::homeSection(app(), fixture().sourceId(), section));
        QCOMPARE(kindOf(view.get()), kind);
    }

    // The three lists of a row describe one page in page order. Titles run parallel to kinds,
    // while layout is what the page should have stored for its placeholders, written as a name and
    // an item count such as "songs:12".
    void theHomePageShowsTheSectionsItsViewsDraw_data()
    {
        QTest::addColumn<bool>("discover");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("layout");
        // The "list" section is not drawn by these views and adds no entry;
        // the empty "Coming soon" shelf is left out.
        QTest::newRow("home")
            << false << QStringList{"modes", "shelf", "shelf", "songs", "charts", "grid", "grid"}
            << QStringList{"", "New releases", "Made for you", "Trending songs", "Charts", "Browse by mood", ""}
            << view_fixture::homeLayout();
        QTest::newRow("discover: its first tab's page")
            << true << QStringList{"shelf", "songs", "grid"}
            << QStringList{"Editor's picks", "Popular now", "Artists to follow"}
            << QStringList{"shelf:8", "songs:12", "grid+:6"};
    }

    void theHomePageShowsTheSectionsItsViewsDraw()
    {
        QFETCH(bool, discover);
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, layout);
        RemoteHomePage page(app(), route(discover));
        page.resize(1200, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The sections exist only once the answer has been shown, so nothing below may be read
        // before this state is reached.
        QTRY_COMPARE(page.display(), LoadedView::Display::data);

        QStringList shown;
        QStringList shownTitles;
        // Each view is asked for its title through its own class, as they are reached here only as
        // plain widgets. A modes section matches none of the casts and adds an empty string, which
        // keeps the titles in step with the kinds.
        for (QWidget* view : page.sections()) {
            shown << kindOf(view);
            if (auto* shelf = qobject_cast<Shelf*>(view))
                shownTitles << shelf->section().title;
            else if (auto* grid = qobject_cast<SongGrid*>(view))
                shownTitles << grid->section().title;
            else if (auto* charts = qobject_cast<ChartCards*>(view))
                shownTitles << charts->section().title;
            else if (auto* cards = qobject_cast<CardGrid*>(view))
                shownTitles << cards->section().title;
            else
                shownTitles << QString();
        }
        QCOMPARE(shown, kinds);
        QCOMPARE(shownTitles, titles);

        // The page remembers what it drew for its placeholders.
        const QString key = fixture().sourceId() + (discover ? QStringLiteral("/discover") : QString());
        // The home is remembered under the bare source id and the discover page under the id with
        // "/discover" added, so the two shapes do not overwrite each other.
        QCOMPARE(page.layoutKey(), key);
        QCOMPARE(app().savedHomeLayout(key).value_or(QStringList{"none"}), layout);

        // The sections take the page's width less its sides, 32 px below the
        // page's heading (or the discover page's bars) and 48 px apart.
        QWidget* first = page.sections().first();
        // Retried because widths are set when the layout runs, which may be after the data has
        // been shown. The room for overhang is taken off first, since the widget itself is wider
        // than its column.
        QTRY_COMPARE(placeOf(first).width(), 1200 - 2 * remote::Scroll::kSide);
        QVERIFY(page.header());
        QCOMPARE(page.header()->y(), remote::Scroll::kTop);
        // Maps the point one row below the view's last, so a gap can be added to the result
        // directly: a view at 40 with a height of 60 gives 100.
        const auto bottomOf = [&page](const QWidget* view) {
            return view->mapTo(&page, QPoint(0, view->height())).y();
        };
        // The first section hangs below the bars when there are any and below the heading
        // otherwise. The next check ties the bars to the discover page, so a home with bars would
        // not slip through.
        const int top = page.bars() ? bottomOf(page.bars()) : bottomOf(page.header());
        QCOMPARE(page.bars() != nullptr, discover);
        // placeOf() answers in the coordinates of the view's parent, so the point is mapped from
        // the parent. Mapping it from the view would add the view's own position twice.
        QCOMPARE(first->parentWidget()->mapTo(&page, placeOf(first).topLeft()).y(), top + remote::kFirstSectionGap);
        // Every section, the wrapping grids too, takes its height at that
        // width, 48 px below the one before (once the page's layout has run).
        for (qsizetype i = 1; i < page.sections().size(); ++i) {
            QWidget* view = page.sections()[i];
            QWidget* above = page.sections()[i - 1];
            // QRect::bottom() is the last row inside the rectangle, hence the added 1. A section
            // at 100 with a height of 50 has its bottom at 149, so with a gap of 48 the next one
            // starts at 198.
            QTRY_COMPARE(placeOf(view).y(), placeOf(above).bottom() + 1 + remote::kSectionGap);
            QCOMPARE(placeOf(view).width(), placeOf(first).width());
            // Only views whose height depends on their width are checked, since a plain widget
            // answers -1 to heightForWidth(). A wrapping grid that kept the height of another
            // width would cut off or spread its rows.
            if (view->hasHeightForWidth()) QTRY_COMPARE(view->height(), view->heightForWidth(view->width()));
        }
    }

    void theDiscoverPageBrowsesItsCategories()
    {
        RemoteHomePage page(app(), route(true));
        page.resize(1200, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(page.display(), LoadedView::Display::data);
        const QString source = fixture().sourceId();

        // The tab cards with the source's selected tab, the chips of the
        // filter rows that hold any (the "All" chip of the shown page on),
        // no panel while none of its options is on.
        QTRY_VERIFY(page.bars());
        // This pointer is good only until the next category is opened, as the page then makes new
        // bars. Later checks merely compare it with the new address until it is assigned again.
        DiscoverBars* bars = page.bars();
        QCOMPARE(bars->cards()->cards().size(), 9);
        QCOMPARE(bars->cards()->selectedIndex(), 0);
        // One term for each of the three filter rows that hold chips, the same three that are
        // remembered as "chips:3" below.
        QCOMPARE(bars->chips().size(), 7 + 2 + 1);
        QVERIFY(bars->chips().first()->selected());
        QVERIFY(!bars->panelShown());
        QCOMPARE(app().savedHomeLayout(source + "/discover#bars"), std::optional(QStringList{"chips:3"}));

        // A tab opens its page, remembered under its own and its family key.
        // (The source holds the page's answer until the test lets it through.)
        fixture().source->hold();
        // The click is handled before this call returns, so the new category can be compared at
        // once, without waiting.
        QTest::mouseClick(bars->cards()->cards()[2], Qt::LeftButton, {}, bars->cards()->cards()[2]->rect().center());
        QCOMPARE(page.discover()->category(), QStringLiteral("rank:7"));
        // While it loads, the bars of the last result stay with the picked tab
        // on; the chips wait for the tab's own.
        QCOMPARE(page.display(), LoadedView::Display::waiting);
        // The bars have been made anew for the picked tab although no answer has arrived; the old
        // object must not be used from here on.
        QVERIFY(page.bars() && page.bars() != bars);
        QCOMPARE(page.bars()->cards()->selectedIndex(), 2);
        QVERIFY(page.bars()->chips().isEmpty());
        fixture().source->release();
        // Waits for the new page's section count. The first tab's page has three sections, so the
        // old body cannot satisfy this.
        QTRY_COMPARE(page.sections().size(), 2);
        QTRY_VERIFY(qobject_cast<ChartCards*>(page.sections().first()));
        QCOMPARE(page.layoutKey(), source + "/discover:rank:7");
        // The family is the part of the category before the colon: "rank:7" belongs to "rank". A
        // sibling category that has not been opened yet can then borrow this shape for its
        // placeholders.
        QCOMPARE(page.familyKey(), std::optional(source + "/discover:rank"));
        const QStringList charts{"charts:4", "grid+:5"};
        // One load stores the same layout twice, under the page's own key and under its family's.
        QCOMPARE(app().savedHomeLayout(source + "/discover:rank:7"), std::optional(charts));
        QCOMPARE(app().savedHomeLayout(source + "/discover:rank"), std::optional(charts));
        QCOMPARE(app().savedHomeLayout(source + "/discover:rank#bars"), std::optional(QStringList{"chips:3"}));
        // Fetched again because the answer brought bars of its own.
        bars = page.bars();
        QCOMPARE(bars->cards()->selectedIndex(), 2);

        // The chip with groups opens its panel; an option of it opens its page.
        CategoryChip* more = bars->chips().last();
        QVERIFY(!more->open());
        QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
        QTRY_VERIFY(bars->panelShown());
        // Asked through the bars again and not through the earlier pointer, so the check also
        // holds if opening the panel rebuilt the chips.
        QVERIFY(bars->chips().last()->open());
        // The second option of the panel's first group. Its text is compared next, so a reordered
        // fixture fails there and not with a puzzling category later.
        UiTag* nineties = bars->panel()->tags()[0][1];
        QCOMPARE(nineties->text(), QStringLiteral("90s"));
        QTest::mouseClick(nineties, Qt::LeftButton, {}, nineties->rect().center());
        QCOMPARE(page.discover()->category(), QStringLiteral("era:90"));
        // Waits for bars other than those that were clicked. The panel is judged on the new ones,
        // where it has to be open because its option is selected, not because it was opened by
        // hand.
        QTRY_VERIFY(page.bars() && page.bars() != bars);
        // The option is on, so the panel stays.
        QVERIFY(page.bars()->panelShown());
        QVERIFY(page.bars()->panel()->tags()[0][1]->selected());
    }

    // The rows stand on both sides of each change of greeting: the first minute of a period and
    // the last minute before the next. Late night covers hours 0 to 4, morning 5 to 10, noon 11
    // and 12, afternoon 13 to 17 and evening 18 to 23.
    void theGreetingFollowsTheHour_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("greeting");
        const AppLocalizations& t = l10n::L();
        QTest::newRow("midnight") << QTime(0, 0) << t.greetingLateNight();
        QTest::newRow("04:59") << QTime(4, 59) << t.greetingLateNight();
        QTest::newRow("05:00") << QTime(5, 0) << t.greetingMorning();
        QTest::newRow("10:59") << QTime(10, 59) << t.greetingMorning();
        QTest::newRow("11:00") << QTime(11, 0) << t.greetingNoon();
        QTest::newRow("12:59") << QTime(12, 59) << t.greetingNoon();
        QTest::newRow("13:00") << QTime(13, 0) << t.greetingAfternoon();
        QTest::newRow("17:59") << QTime(17, 59) << t.greetingAfternoon();
        QTest::newRow("18:00") << QTime(18, 0) << t.greetingEvening();
        QTest::newRow("23:59") << QTime(23, 59) << t.greetingEvening();
    }

    void theGreetingFollowsTheHour()
    {
        QFETCH(QTime, time);
        QFETCH(QString, greeting);
        // The moment is passed in, so the result does not depend on when the tests run. The date
        // is the same for all rows and only the time varies.
        QCOMPARE(remote::greet(QDateTime(QDate(2026, 3, 5), time), l10n::L()), greeting);
    }

    // Chinese and Japanese join the greeting and the name with the full-width comma and no space,
    // English and Korean with a comma and a space. Without a name there is no separator at all.
    void theAccountsNameFollowsTheGreeting_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::newRow("English") << "en"
                                 << "A"
                                 << "Hi, A";
        QTest::newRow("Chinese") << "zh"
                                 << "A" << QStringLiteral("Hi\uFF0CA");
        QTest::newRow("Japanese") << "ja"
                                  << "A" << QStringLiteral("Hi\uFF0CA");
        QTest::newRow("Korean") << "ko"
                                << "A"
                                << "Hi, A";
        QTest::newRow("no name") << "zh"
                                 << ""
                                 << "Hi";
    }

    void theAccountsNameFollowsTheGreeting()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, line);
        // The greeting is a fixed word, which keeps this check on the separator alone, apart from
        // the hour and the translations.
        QCOMPARE(remote::greetingLine(QStringLiteral("Hi"), name, l10n::Locale(language)), line);
    }

    void theHeadingGreetsOnTheHomeAndNamesOtherPages()
    {
        // clock() gives access to a function shared by all page headers, so it is set before the
        // page is made and applies to every header from then on.
        PageHeader::clock() = [] { return QDateTime(QDate(2026, 3, 5), QTime(18, 30)); };
        // Runs on each way out, including the early return of a failed check. Otherwise the fixed
        // evening would stay in force for the tests that follow.
        const auto restore = qScopeGuard([] { PageHeader::clock() = {}; });
        RemoteHomePage home(app(), route(false));
        home.resize(1200, 900);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        QTRY_COMPARE(home.display(), LoadedView::Display::data);
        PageHeader* header = home.header();
        QVERIFY(header);
        // The signed-in account's name follows the greeting (after the
        // Chinese separator: the tests run in the default language).
        QCOMPARE(l10n::currentLocale().languageCode, QStringLiteral("zh"));
        QCOMPARE(header->headline(), l10n::L().greetingEvening() + QStringLiteral("\uFF0CAlex Chen"));
        QCOMPARE(header->dateText(),
                 l10n::formatHomeDate(QDateTime(QDate(2026, 3, 5), QTime(18, 30)), l10n::currentLocale()));
        // The date stands above the greeting, and the two must not overlap.
        QVERIFY(header->dateRect().bottom() <= header->headlineRect().top());

        // Signed out, the greeting stands alone.
        AppStateTestAccess(app()).accounts.clear();
        // The accounts were changed behind the state's back, so the notification has to be sent by
        // hand; the open page learns of the change through it.
        app().notifyListeners(StateArea::accounts);
        QTRY_COMPARE(header->headline(), l10n::L().greetingEvening());

        // The discover page is headed by its name in the current language.
        RemoteHomePage discover(app(), route(true));
        // The heading is there right after construction, before the page is shown or anything has
        // loaded.
        QVERIFY(discover.header());
        QCOMPARE(discover.header()->headline(), l10n::L().navDiscover());
        QVERIFY(discover.header()->dateText().isEmpty());
    }

    void theHomeShowsTheGenericSectionAfterTheOthers()
    {
        RemoteHomePage page(app(), route(false));
        page.resize(1200, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(page.display(), LoadedView::Display::data);
        // "More to explore": its heading, its four tracks, the gap, then its
        // albums, playlists and artists as cards in that order.
        const QList<QWidget*> views = page.genericViews();
        // The section's parts come as one flat list, and the indexes below rely on this order:
        // heading, track list, gap, cards.
        QCOMPARE(views.size(), 4);
        auto* heading = qobject_cast<remote::SectionHeading*>(views[0]);
        QVERIFY(heading);
        QCOMPARE(heading->title(), QStringLiteral("More to explore"));
        auto* list = qobject_cast<remote::TrackList*>(views[1]);
        QVERIFY(list);
        QCOMPARE(list->rows().size(), 4);
        QCOMPARE(list->name(), QStringLiteral("More to explore"));
        // The gap is a widget of its own with a fixed height, which is why it counts among the
        // four views.
        QCOMPARE(views[2]->height(), 20);
        auto* wrap = qobject_cast<remote::CardWrap*>(views[3]);
        QVERIFY(wrap);
        QStringList titles;
        for (const remote::Card* card : wrap->cards()) titles << card->title();
        QStringList expected;
        // Three albums, two playlists and two artists give seven titles. The names are looked up
        // by id, so the check is about order and not about the fixture's wording.
        for (const char* id : {"al-first-light", "al-echo", "al-paper-boats"}) expected << fixture().album(id).name;
        for (const char* id : {"pl-shinya", "pl-untitled"}) expected << fixture().playlist(id).name;
        for (const char* id : {"ar-kasa", "ar-echo"}) expected << fixture().artist(id).name;
        QCOMPARE(titles, expected);
        QVERIFY(wrap->cards().last()->circular());
        // The heading stands below the last home section.
        QTRY_VERIFY(heading->y() > placeOf(page.sections().last()).bottom());

        // An album card opens the album's page.
        QTest::mouseClick(wrap->cards().first(), Qt::LeftButton, {}, QPoint(80, 80));
        // The click changes the state's path at once. The page stands alone here, without a host,
        // so it is not replaced and only the path tells that the card worked.
        QCOMPARE(
            app().path(),
            Route::remote(Route::Kind::remoteAlbum, fixture().sourceId(), QStringLiteral("al-first-light")).text());
    }

    void aFailedLoadShowsTheNoticeWithRetry_data()
    {
        QTest::addColumn<bool>("discover");
        QTest::newRow("home") << false;
        QTest::newRow("discover") << true;
    }

    void aFailedLoadShowsTheNoticeWithRetry()
    {
        QFETCH(bool, discover);
        const QString op = discover ? QStringLiteral("browse") : QStringLiteral("home");
        // The home asks the source for "home" and the discover page for "browse". The failure has
        // to be in place before the page is made, because the first load begins without further
        // prompting.
        fixture().source->failureMessages.insert(op, QStringLiteral("The server is asleep."));
        RemoteHomePage page(app(), route(discover));
        page.resize(1200, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(page.display(), LoadedView::Display::error);
        Notice* notice = page.notice();
        QVERIFY(notice);
        QCOMPARE(notice->message(), QStringLiteral("The server is asleep."));
        QVERIFY(notice->actionButton());
        QCOMPARE(notice->actionButton()->label(), l10n::L().actionRetry());
        // The heading stays above the notice.
        QVERIFY(page.header());
        // Compares with the heading's last row, hence the height less 1. Both points are mapped to
        // the page because the two widgets need not share a parent.
        QTRY_VERIFY(notice->mapTo(&page, QPoint()).y() >
                    page.header()->mapTo(&page, QPoint(0, page.header()->height() - 1)).y());

        // Removed before the click, so that the retry meets a source that answers.
        fixture().source->failureMessages.clear();
        const qsizetype calls = fixture().source->calls.size();
        QTest::mouseClick(notice->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(page.display(), LoadedView::Display::data);
        // Retry asks the source exactly once; a load started twice would show here even though the
        // page looks right.
        QCOMPARE(fixture().source->calls.size(), calls + 1);
        QVERIFY(!page.sections().isEmpty());
    }

    void aCategoryThatFailsKeepsTheBarsOfTheLastResult()
    {
        RemoteHomePage page(app(), route(true));
        page.resize(1200, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(page.display(), LoadedView::Display::data);
        // Set only after the first load has succeeded, since the test needs a result whose bars
        // can be kept.
        fixture().source->failing << QStringLiteral("browse");
        QVERIFY(page.bars());
        QTest::mouseClick(page.bars()->cards()->cards()[2], Qt::LeftButton, {},
                          page.bars()->cards()->cards()[2]->rect().center());
        QTRY_COMPARE(page.display(), LoadedView::Display::error);
        QVERIFY(page.notice());
        // The bars of the first result with that result's own marks: its
        // first tab and its chips, above the notice.
        QVERIFY(page.bars());
        // While a category loads, the picked tab is marked; once it has failed, the mark goes back
        // to the result still on record. Hence index 0 here, although the tab at index 2 was
        // clicked.
        QCOMPARE(page.bars()->cards()->selectedIndex(), 0);
        QCOMPARE(page.bars()->chips().size(), 7 + 2 + 1);
        QVERIFY(page.bars()->chips().first()->selected());
        QTRY_VERIFY(page.notice()->mapTo(&page, QPoint()).y() >
                    page.bars()->mapTo(&page, QPoint(0, page.bars()->height() - 1)).y());
    }

    // The two rows take different ways to the newer category: in one its answer still has to come
    // from the source, in the other it can be had without waiting. The late answer must lose in
    // both.
    void aLateAnswerNeverReplacesANewerCategory_data()
    {
        // Whether the newer category's answer is already in the data layer.
        QTest::addColumn<bool>("newerCached");
        QTest::newRow("newer loads") << false;
        QTest::newRow("newer cached") << true;
    }

    void aLateAnswerNeverReplacesANewerCategory()
    {
        QFETCH(bool, newerCached);
        const QString id = fixture().sourceId();
        auto source = std::make_shared<HeldPagesSource>(fixture().catalogue());
        // The replacement is built from the same catalogue and answers under the same id, so the
        // old source is taken out before it is added.
        waitTask(AppStateTestAccess(app()).sources.remove(id));
        AppStateTestAccess(app()).sources.add(source);
        // Held before the page exists. "mood" is not in the set and passes freely, which makes the
        // second request finish first.
        source->held << QStringLiteral("rank:7");
        if (newerCached) waitTask(app().loadData(DataReq<>::browse(id, QStringLiteral("mood"))));

        RemoteHomePage page(app(), route(true));
        page.resize(1200, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(page.display(), LoadedView::Display::data);
        Discover* discover = page.discover();
        QVERIFY(discover);

        // A: the charts, held; B: another tab, picked while A loads.
        discover->_open(QStringLiteral("rank:7"), false, QStringLiteral("rank:7"));
        // Makes sure the first request has really reached the source before the second category is
        // picked. Without this wait the order under test might not come about.
        QTRY_COMPARE(source->gate.waiting(), 1);
        QCOMPARE(page.display(), LoadedView::Display::waiting);
        // Picking the category already requested does nothing.
        const int serial = discover->serial();
        discover->_open(QStringLiteral("rank:7"), false, QStringLiteral("rank:7"));
        // The serial tells loads apart, so an unchanged number means that no second request was
        // started for the same category.
        QCOMPARE(discover->serial(), serial);

        discover->_open(QStringLiteral("mood"), false, QStringLiteral("mood"));
        // The newer category is shown while the older request is still waiting at the gate.
        QTRY_COMPARE(page.display(), LoadedView::Display::data);
        QCOMPARE(discover->category(), QStringLiteral("mood"));
        const QStringList shown{"shelf", "songs"};
        QStringList kinds;
        for (QWidget* view : page.sections()) kinds << kindOf(view);
        QCOMPARE(kinds, shown);

        // A's answer arrives now: it goes to the data layer, not to the page.
        source->gate.open();
        // The late answer is complete once the data layer has it. The events processed next give
        // the page its chance to react wrongly before it is checked.
        QTRY_VERIFY(app().peekData(DataReq<>::browse(id, QStringLiteral("rank:7"))).has_value());
        QCoreApplication::processEvents();
        QCOMPARE(discover->category(), QStringLiteral("mood"));
        // Compared with the stored answer for "mood", so a page that kept the category's name but
        // took the other answer's content fails.
        QCOMPARE(discover->browse(), app().peekData(DataReq<>::browse(id, QStringLiteral("mood"))));
        kinds.clear();
        for (QWidget* view : page.sections()) kinds << kindOf(view);
        QCOMPARE(kinds, shown);
        // Index 3 is the tab of "mood"; the held charts page belongs to index 2.
        QCOMPARE(page.bars()->cards()->selectedIndex(), 3);
    }

    void clearingTheCachesShowsThePlaceholdersAndReloads()
    {
        RemoteHomePage page(app(), route(true));
        page.resize(1200, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(page.display(), LoadedView::Display::data);
        // Counted before the caches are cleared, so that the reload can be shown to ask the source
        // once and no more.
        const qsizetype calls = fixture().source->calls.size();
        // (The reload waits at the source until the test lets it through.)
        fixture().source->hold();
        waitTask(app().clearCache());
        QTRY_COMPARE(page.display(), LoadedView::Display::waiting);
        // Placeholders take the body's place although the page had data a moment before: the old
        // sections are not left standing once their data has been dropped.
        QVERIFY(page.discover()->skeleton());
        QTRY_COMPARE(fixture().source->calls.size(), calls + 1);
        fixture().source->release();
        QTRY_COMPARE(page.display(), LoadedView::Display::data);
        QVERIFY(page.bars());
    }

    void theBodyFollowsTheSource_data()
    {
        QTest::addColumn<bool>("discover");
        QTest::newRow("home") << false;
        QTest::newRow("discover") << true;
    }

    void theBodyFollowsTheSource()
    {
        QFETCH(bool, discover);
        const QString id = fixture().sourceId();
        AppStateTestAccess state(app());
        // The source is removed and the flag lowered before the page is made. The flag decides
        // what an absent source means: still to come while it is false, missing once it is true.
        waitTask(state.sources.remove(id));
        state.pluginsLoaded = false;
        app().notifyListeners(StateArea::sources);

        // Before the plug-ins load the page keeps its remembered shape.
        RemoteHomePage page(app(), route(discover));
        page.resize(1200, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.body(), RemoteHomePage::Body::awaitingPlugin);
        auto* skeleton = qobject_cast<home_skeleton::HomeSkeleton*>(page.shownPage());
        QVERIFY(skeleton);
        // Nothing has been remembered in this run, so these are the built-in shapes: two sections
        // for the discover page and three for the home.
        QCOMPARE(skeleton->sections()->sections().size(), std::size_t(discover ? 2 : 3));
        QVERIFY(page.header());

        // The plug-in arrives: its page loads.
        state.sources.add(fixture().source);
        // Set together with the added source before the one notification, so the page does not see
        // plug-ins loaded while its source is still absent.
        state.pluginsLoaded = true;
        app().notifyListeners(StateArea::sources);
        // The body depends on the route and on what the source offers, display() on the load
        // inside it. They change one after the other and are waited for separately.
        QTRY_COMPARE(page.body(), discover ? RemoteHomePage::Body::discover : RemoteHomePage::Body::home);
        QTRY_COMPARE(page.display(), LoadedView::Display::data);

        // It goes away after the plug-ins loaded: the missing plug-in notice.
        waitTask(state.sources.remove(id));
        app().notifyListeners(StateArea::sources);
        QTRY_COMPARE(page.body(), RemoteHomePage::Body::missing);
        QVERIFY(page.notice());
        QCOMPARE(page.notice()->message(), l10n::L().remotePluginMissing(id));
        // This notice carries no Retry, unlike that of a failed load; the page follows the source
        // by itself, as its arrival above has shown.
        QVERIFY(!page.notice()->actionButton());

        // A source without the page's operation.
        const QSet<QString> ops{QStringLiteral("search")};
        // This source is registered but offers only "search", which separates a source lacking the
        // page's operation from one that is missing.
        state.sources.add(std::make_shared<FakeSource>(QStringLiteral("plain"), ops));
        Route plain = route(discover).withSource(QStringLiteral("plain"));
        // The same page object takes the new route and settles its body at once, so no waiting is
        // needed before the comparison.
        page.showRoute(plain);
        QCOMPARE(page.body(), RemoteHomePage::Body::noPage);
        QVERIFY(page.notice());
        QCOMPARE(page.notice()->message(), discover ? l10n::L().remoteNoDiscover() : l10n::L().remoteNoHome());
        QVERIFY(!page.notice()->actionButton());
    }

    void aPluginsPagesComeThroughItsWorker()
    {
        // Proxy variables of the surrounding shell are dropped before the worker starts, so the
        // run does not depend on them. They stay unset for the rest of the process.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        plugin::setPluginLanguage("en");
        // The folder is deleted when this object goes out of scope, so the plug-in is closed at
        // the end of the test, while its files still exist.
        QTemporaryDir plugins;
        QVERIFY(plugins.isValid());
        const QString folder = writePlugin(plugins.path() + QStringLiteral("/tunes"),
                                           Json{{"id", "tunes"}, {"name", "Tunes"}, {"version", "1.0.0"}},
                                           {{QStringLiteral("index.js"), QByteArray(kTunesScript)}});
        // Starting is asynchronous; waitTask() runs it to its end so that the source can be
        // registered on the next line.
        std::shared_ptr<plugin::PluginSource> source =
            waitTask(plugin::PluginSource::start(folder, false, app_->home.supportDir() + "/plugin-data"));
        AppStateTestAccess(app()).sources.add(source);
        app().notifyListeners(StateArea::sources);
        Route home = route(false).withSource(QStringLiteral("tunes"));

        {
            // The home: its placeholder first, then its sections in order.
            RemoteHomePage page(app(), home);
            page.resize(1200, 900);
            page.show();
            // Compared at once, without retrying: the worker cannot have answered yet because the
            // event loop has not run to bring its answer.
            QCOMPARE(page.display(), LoadedView::Display::waiting);
            QVERIFY(qobject_cast<home_skeleton::HomeSkeleton*>(page.shownPage()));
            // The limit of 20 seconds is a ceiling for a slow machine and replaces the macro's
            // default of 5; the wait ends as soon as the data shows.
            QTRY_COMPARE_WITH_TIMEOUT(page.display(), LoadedView::Display::data, 20000);
            QStringList kinds;
            for (QWidget* view : page.sections()) kinds << kindOf(view);
            QCOMPARE(kinds, QStringList({"shelf", "songs"}));
            // "Also" has the style "list", so it is missing from the kinds above and appears here
            // as heading, tracks, gap and the card of its one artist.
            QCOMPARE(page.genericViews().size(), 4);
            auto* list = qobject_cast<remote::TrackList*>(page.genericViews()[1]);
            QVERIFY(list);
            QCOMPARE(list->rows().first()->track().name, QStringLiteral("Drone"));
            QCOMPARE(list->rows().first()->track().track->source, QStringLiteral("tunes"));
            // Only the two drawn home sections are remembered, with their item counts: two albums
            // and three tracks. The generic section leaves no entry.
            QCOMPARE(app().savedHomeLayout(QStringLiteral("tunes")), std::optional(QStringList{"shelf:2", "songs:3"}));
        }
        {
            // The next visit's placeholder has the remembered shape.
            RemoteHomePage page(app(), home);
            auto* skeleton = qobject_cast<home_skeleton::HomeSkeleton*>(page.shownPage());
            // The first visit's answer may already be at hand, in which case the page shows it
            // without placeholders. The shape is therefore checked only if there is a skeleton.
            if (skeleton) QCOMPARE(skeleton->sections()->sections().size(), std::size_t(2));
        }

        // The discover page switches categories through the worker.
        Route explore = route(true).withSource(QStringLiteral("tunes"));
        RemoteHomePage page(app(), explore);
        page.resize(1200, 900);
        page.show();
        QTRY_COMPARE_WITH_TIMEOUT(page.display(), LoadedView::Display::data, 20000);
        QVERIFY(page.bars());
        QCOMPARE(page.bars()->cards()->selectedIndex(), 0);
        QCOMPARE(page.sections().size(), 1);
        // The script marks the tab whose page equals the requested one, so picking the second tab
        // sends "new" to the worker and comes back with that tab selected.
        QTest::mouseClick(page.bars()->cards()->cards()[1], Qt::LeftButton, {},
                          page.bars()->cards()->cards()[1]->rect().center());
        QCOMPARE(page.discover()->category(), QStringLiteral("new"));
        QTRY_COMPARE_WITH_TIMEOUT(page.display(), LoadedView::Display::data, 20000);
        QStringList kinds;
        for (QWidget* view : page.sections()) kinds << kindOf(view);
        QCOMPARE(kinds, QStringList({"grid", "songs"}));
        QCOMPARE(page.bars()->cards()->selectedIndex(), 1);
        QCOMPARE(app().savedHomeLayout(QStringLiteral("tunes/discover:new")),
                 std::optional(QStringList{"grid+:1", "songs:1"}));
        // Ends the plug-in before its temporary folder is removed on return.
        waitTask(source->close());
    }

    // However much a plug-in answers, a page builds what it can show: its
    // sections, their items, the tabs and the chips are bounded, and so is
    // the layout remembered for the next visit's placeholders.
    void aHugeAnswerBuildsWhatAPageCanShow()
    {
        plugin::setPluginLanguage("en");
        QTemporaryDir plugins;
        QVERIFY(plugins.isValid());
        const QString folder = writePlugin(plugins.path() + QStringLiteral("/huge"),
                                           Json{{"id", "huge"}, {"name", "Huge"}, {"version", "1.0.0"}},
                                           {{QStringLiteral("index.js"), QByteArray(kHugeScript)}});
        std::shared_ptr<plugin::PluginSource> source =
            waitTask(plugin::PluginSource::start(folder, false, app_->home.supportDir() + "/plugin-data"));
        AppStateTestAccess(app()).sources.add(source);
        app().notifyListeners(StateArea::sources);

        // Both pages are fed the same 300 sections by one worker. The discover page adds 300 tabs
        // and 30 rows of chips.
        for (const bool discover : {false, true}) {
            Route shown = route(discover).withSource(QStringLiteral("huge"));
            RemoteHomePage page(app(), shown);
            page.resize(1200, 900);
            page.show();
            QTRY_COMPARE_WITH_TIMEOUT(page.display(), LoadedView::Display::data, 30000);
            const QList<QWidget*> views = page.sections();
            QVERIFY(!views.isEmpty());
            QVERIFY2(views.size() <= remote::kMaxSections, qPrintable(QString::number(views.size())));
            // The first sections hold thousands of tracks and albums each.
            const qsizetype items = drawnItems(views);
            // The extra term leaves room for one more section with five full lists (modes, tracks,
            // albums, artists and playlists) on top of the page's limit, so that a section in
            // progress when the limit is met does not fail the check.
            QVERIFY2(items <= remote::kMaxPageItems + 5 * remote::kMaxSectionItems, qPrintable(QString::number(items)));
            auto* first = qobject_cast<Shelf*>(views.first());
            QVERIFY(first);
            // The first section is a shelf of 3000 tracks and 3000 albums. Each list is cut to the
            // limit by itself and the shelf draws both, which gives twice the limit.
            QCOMPARE(first->cards().size(), 2 * remote::kMaxSectionItems);
            const std::optional<QStringList> layout = app().savedHomeLayout(RemoteHomePage::_key(shown));
            QVERIFY(layout);
            // One entry for each view that was built, so the sections left out are not remembered
            // either and the next placeholders stay as small as the page.
            QCOMPARE(layout->size(), views.size());
            QCOMPARE(layout->first(), QStringLiteral("shelf:%1").arg(2 * remote::kMaxSectionItems));
            if (discover) {
                QVERIFY(page.bars());
                // An exact count is possible here because the script offers 300 tabs, enough to
                // reach the limit. For the chips only an upper bound is given, as all but the
                // first two rows hold just two.
                QCOMPARE(page.bars()->cards()->choices().size(), remote::kMaxChoices);
                QVERIFY2(page.bars()->chips().size() <= remote::kMaxFilterRows * remote::kMaxChoices,
                         qPrintable(QString::number(page.bars()->chips().size())));
            }
        }
        waitTask(source->close());
    }

    void aLoadingCategoryTakesItsRememberedShape_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("ownLayout");
        QTest::addColumn<QStringList>("familyLayout");
        QTest::addColumn<QStringList>("drawn");
        QTest::addColumn<int>("chipRows");
        const QStringList none;
        // An empty tab stands for the page's very first load, when there is neither a result nor a
        // remembered layout and the built-in shape is drawn.
        QTest::newRow("the source's first visit") << "" << none << none << QStringList{"shelf:14", "songs:12"} << 0;
        // With both layouts present the page's own wins: three songs are drawn, not the family's
        // four charts. The chip rows still come from the family.
        QTest::newRow("a tab page with its own layout")
            << "rank:7" << QStringList{"songs:3"} << QStringList{"charts:4"} << QStringList{"songs:3"} << 2;
        QTest::newRow("a tab page of a known family")
            << "rank:7" << none << QStringList{"charts:4"} << QStringList{"charts:4"} << 2;
        // A tab page has its own built-in shape of three sections, different from the one for a
        // source's first visit. With no bars remembered there are no chip placeholders.
        QTest::newRow("a tab page of an unknown family")
            << "rank:7" << none << none << QStringList{"modes:5", "shelf:10", "songs:12"} << 0;
    }

    void aLoadingCategoryTakesItsRememberedShape()
    {
        QFETCH(QString, tab);
        QFETCH(QStringList, ownLayout);
        QFETCH(QStringList, familyLayout);
        QFETCH(QStringList, drawn);
        QFETCH(int, chipRows);
        const QString source = fixture().sourceId();
        // The layouts are written straight into the state before the page is made, as if earlier
        // visits had left them.
        if (!ownLayout.isEmpty()) app().rememberHomeLayout(source + "/discover:" + tab, ownLayout);
        if (!familyLayout.isEmpty()) {
            app().rememberHomeLayout(source + "/discover:rank", familyLayout);
            // Chip rows are remembered apart from the sections, under the family's key with
            // "#bars" added; "chips:2" asks for two rows of placeholders.
            app().rememberHomeLayout(source + "/discover:rank#bars", {QStringLiteral("chips:%1").arg(chipRows)});
        }
        // For the first visit the source is held before the page is made. The tab rows need the
        // first page loaded, so they hold it only afterwards, just before the tab is opened.
        if (tab.isEmpty()) fixture().source->hold();
        RemoteHomePage page(app(), route(true));
        page.resize(1200, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        if (!tab.isEmpty()) {
            QTRY_COMPARE(page.display(), LoadedView::Display::data);
            fixture().source->hold();
            page.discover()->_open(tab, false, tab);
        }
        QCOMPARE(page.display(), LoadedView::Display::waiting);
        home_skeleton::SkeletonSections* skeleton = page.discover()->skeleton();
        QVERIFY(skeleton);
        QStringList entries;
        // Rewrites the placeholders in the form of the remembered layouts, so that what is drawn
        // can be compared with what was stored.
        for (const auto& section : skeleton->sections())
            entries << section->kind() + u':' + QString::number(section->count());
        QCOMPARE(entries, drawn);
        // Under the heading: before any result the placeholders of the tab
        // strip; later the last result's bars with the picked tab marked, and
        // the remembered chip rows of the category as placeholders.
        QVERIFY(page.header());
        // value() yields null for a place that does not exist, so a missing bar view turns up as a
        // failed check and not as an access past the list's end.
        const QList<QWidget*> head = page.discover()->barViews();
        if (tab.isEmpty()) {
            auto* bones = qobject_cast<home_skeleton::CategoryBones*>(head.value(0));
            QVERIFY(bones);
            QVERIFY(bones->tabs());
        } else {
            auto* bars = qobject_cast<DiscoverBars*>(head.value(0));
            QVERIFY(bars);
            QCOMPARE(bars->cards()->selectedIndex(), 2);
            QVERIFY(bars->chips().isEmpty());
            auto* bones = qobject_cast<home_skeleton::CategoryBones*>(head.value(1));
            // Placeholders for chips exist only when rows are remembered for the family; otherwise
            // the bars stand alone.
            QCOMPARE(bones != nullptr, chipRows > 0);
            if (bones) QCOMPARE(bones->groups(), chipRows);
        }
        // The placeholders stand below the heading and the bars.
        QTRY_VERIFY(skeleton->mapTo(&page, QPoint()).y() >
                    head.last()->mapTo(&page, QPoint(0, head.last()->height() - 1)).y());
        // Lets the held answer through, which also shows that the placeholders give way to the
        // page.
        fixture().source->release();
        QTRY_COMPARE(page.display(), LoadedView::Display::data);
    }

    void aQuietRefreshKeepsTheCategoryAndItsScroll()
    {
        RemoteHomePage page(app(), route(true));
        page.resize(1200, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(page.display(), LoadedView::Display::data);
        auto* scroll = qobject_cast<QScrollArea*>(page.shownPage());
        QVERIFY(scroll);
        // The offset has to lie within the range: setValue() clamps, so on a page not yet laid out
        // 300 would become a smaller number.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 300);
        scroll->verticalScrollBar()->setValue(300);

        // The source's answer changes and a background load brings it: the
        // page takes the new value quietly, in place and at the same offset.
        const QString id = fixture().sourceId();
        Json changed = view_fixture::browsePage(fixture().catalogue(), QString());
        changed["sections"][0]["title"] = "Editor's picks, updated";
        // This stands in for the fixture's own answer to "browse" from now on. The page is not
        // told; it still shows the old title.
        fixture().source->answers.insert(QStringLiteral("browse"), changed);
        const int serial = page.discover()->serial();
        // The test starts this load, not the page, as any other part of the application might. An
        // empty category is the page's first tab.
        waitTask(app().loadData(DataReq<>::browse(id, QString())));
        // The body is rebuilt on the way, so the list may be empty at one of the attempts;
        // value(0) then gives null and the title counts as empty.
        QTRY_COMPARE(page.sections().value(0) ? qobject_cast<Shelf*>(page.sections()[0])->section().title : QString(),
                     QStringLiteral("Editor's picks, updated"));
        // No new serial means that the value was taken in without opening the category again, and
        // hence without placeholders.
        QCOMPARE(page.discover()->serial(), serial);
        QCOMPARE(page.display(), LoadedView::Display::data);
        // The page stays; only its body was replaced.
        QCOMPARE(qobject_cast<QScrollArea*>(page.shownPage()), scroll);
        // Lets the new body's layout run before the offset is read. A scroll area clamps its value
        // while the content is shorter, so an offset lost in that phase would show now.
        QCoreApplication::processEvents();
        QTRY_COMPARE(scroll->verticalScrollBar()->value(), 300);
    }

    // A tab changes the body alone: mid-fade the heading is drawn as before
    // and neither it nor the bars are part of what fades.
    void aCategoryChangeFadesOnlyTheBody()
    {
        SteppedClock clock;
        Route explore = route(true);
        RemoteHomePage page(app(), explore);
        page.resize(1200, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(page.display(), LoadedView::Display::data);
        // Plays out the fade from the first placeholders, so that the picture taken next is of a
        // page at rest.
        clock.run(1000);
        Discover* discover = page.discover();
        PageHeader* header = page.header();
        QVERIFY(header && page.bars());
        QCOMPARE(header->headline(), l10n::L().navDiscover());
        // Fixed in the page's coordinates and used for both pictures, so a heading that moved
        // would differ as well as one that was redrawn.
        const QRect heading(header->mapTo(&page, QPoint()), header->size());
        const QImage before = page.grab(heading).toImage();
        const QPoint barsAt = page.bars()->mapTo(&page, QPoint());

        // The tab's page waits at the source: the body fades to the
        // placeholders, a quarter of the way in.
        home_sections::GroupCard* card = page.bars()->cards()->cards().value(2);
        QVERIFY(card);
        fixture().source->hold();
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        // Four frames of 16 ms. The old body and the placeholders are then both in the switcher,
        // which the two entries confirm; at a later time the heading might look right simply
        // because the fade was over.
        clock.run(64);
        QCOMPARE(discover->switcher().switcher().entryCount(), 2);
        const QImage during = page.grab(heading).toImage();
        int most = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) {
                const QRgb a = before.pixel(x, y);
                const QRgb b = during.pixel(x, y);
                // Keeps the largest difference of a single colour channel over all pixels. Up to 2
                // of 255 is accepted as rounding, while a heading taking part in the fade would
                // differ by more.
                most =
                    std::max({most, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
            }
        QVERIFY2(most <= 2, qPrintable(QString::number(most)));
        QCOMPARE(page.header(), header);
        QVERIFY(page.bars());
        QCOMPARE(page.bars()->mapTo(&page, QPoint()), barsAt);
        // The structure is checked besides the picture: what is not inside the switcher cannot
        // fade with it.
        const QWidget* fading = &discover->switcher();
        QVERIFY(!fading->isAncestorOf(header));
        for (QWidget* view : discover->barViews()) QVERIFY(!fading->isAncestorOf(view));
        fixture().source->release();
        QTRY_COMPARE(page.display(), LoadedView::Display::data);
        clock.run(1000);
        // When the fade has ended only the new body is left; a second entry would mean that the
        // old one had been kept.
        QCOMPARE(discover->switcher().switcher().entryCount(), 1);
    }

    // Under the pointer a card's picture grows past the card's box and shows
    // whole, its corners round, on the home page and in the discover body:
    // a generic card, a shelf's card and a card grid's.
    void aHoveredCardShowsItsWholeGrownPicture_data()
    {
        QTest::addColumn<bool>("discover");
        QTest::addColumn<QString>("style");
        QTest::newRow("home page") << false << QStringLiteral("list");
        QTest::newRow("discover page") << true << QStringLiteral("list");
        QTest::newRow("home page shelf") << false << QStringLiteral("shelf");
        QTest::newRow("discover page shelf") << true << QStringLiteral("shelf");
        QTest::newRow("home page grid") << false << QStringLiteral("grid");
    }

    void aHoveredCardShowsItsWholeGrownPicture()
    {
        QFETCH(bool, discover);
        QFETCH(QString, style);
        // One section of one album without a picture (its placeholder fill
        // shows where it is drawn); a list is drawn by generic cards.
        const Json album{{"id", "al-plain"}, {"name", "Plain"}};
        const Json section{{"title", "Picks"}, {"style", style.toStdString()}, {"albums", Json::array({album})}};
        // Replaces the operation the page under test uses. The answer has no tabs or filters, so
        // the section's single card is all there is to draw.
        fixture().source->answers.insert(discover ? QStringLiteral("browse") : QStringLiteral("home"),
                                         Json{{"sections", Json::array({section})}});
        SteppedClock clock;
        RemoteHomePage page(app(), route(discover));
        // Fills the page with the theme's background, so that both pictures have the same opaque
        // ground and differ only where something was painted.
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::P.bg));
        page.setPalette(palette);
        page.resize(1000, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(page.display(), LoadedView::Display::data);
        QWidget* card = nullptr;
        // The two kinds of card share no interface for this, so their picture, current scale and
        // hover scale are gathered here and the checks below serve both.
        QRectF picture;
        std::function<double()> scale;
        double grownScale = 0;
        if (style == QLatin1String("list")) {
            // Only a heading and the cards: without tracks there is neither a track list nor the
            // gap after it, so the cards come last.
            QTRY_COMPARE(page.genericViews().size(), 2);
            auto* wrap = qobject_cast<remote::CardWrap*>(page.genericViews().last());
            QVERIFY(wrap);
            remote::Card* generic = wrap->cards().first();
            card = generic;
            picture = generic->pictureRect();
            scale = [generic] { return generic->pictureScale(); };
            grownScale = theme::source_card::hoverScale;
        } else {
            home_sections::ShelfCard* shelfCard = nullptr;
            // The inner parentheses mark the assignment as intended. The search is repeated until
            // the section is built, and it serves the grid rows too, since a card grid uses the
            // same card class as a shelf.
            QTRY_VERIFY((shelfCard = page.findChild<home_sections::ShelfCard*>()));
            card = shelfCard;
            picture = shelfCard->coverRect();
            scale = [shelfCard] { return shelfCard->coverScale(); };
            grownScale = theme::shelf_card::hoverScale;
        }
        // The placeholders fade out and the page settles, the pointer away
        // from the card.
        QTest::mouseMove(&page, QPoint(page.width() - 10, page.height() - 10));
        // Lets hover effects and fades finish. The scale is then compared with exactly 1.0, so an
        // animation still on its way would be noticed.
        clock.run(1000);
        QVERIFY(card->isVisible());
        QCOMPARE(scale(), 1.0);
        const QRectF box = picture.translated(card->mapTo(&page, QPoint()));
        // The card keeps the column's left edge.
        QCOMPARE(box.left(), double(page.header()->mapTo(&page, QPoint()).x()));
        const QImage rest = page.grab().toImage();

        // The pointer goes to the middle of the picture, where it stays over the card while the
        // picture grows.
        QTest::mouseMove(card, picture.center().toPoint());
        clock.run(500);
        QCOMPARE(scale(), grownScale);
        const QImage hovered = page.grab().toImage();
        // The picture grows about its centre, so half of the extra width goes to each side: 150 px
        // at a scale of 1.05 gives 3.75 px. The same amount is used vertically, which takes the
        // picture to be square.
        const double grow = box.width() * (grownScale - 1) / 2;
        const QRectF grown = box.adjusted(-grow, -grow, grow, grow);
        // Rounds inwards to the outermost pixels wholly covered by the grown picture. If it
        // reaches from 28.25 to 185.75, the columns are 29 and 184; the pixel at 185 would be
        // covered only in part and might blend too weakly to count.
        const int top = int(std::ceil(grown.top()));
        const int bottom = int(std::floor(grown.bottom())) - 1;
        const int left = int(std::ceil(grown.left()));
        const int right = int(std::floor(grown.right())) - 1;
        const QPoint centre = box.center().toPoint();
        // Adds up the differences of the three channels and asks for more than 12, so slight
        // blending does not count as paint. Both pictures are taken from the whole page, so paint
        // cut off by a parent of the card would be missed here.
        const auto changed = [&](QPoint at) {
            const QRgb a = rest.pixel(at);
            const QRgb b = hovered.pixel(at);
            return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) > 12;
        };
        // Past the box on every side the grown picture covers the page...
        for (const QPoint at :
             {QPoint(centre.x(), top), QPoint(centre.x(), bottom), QPoint(left, centre.y()), QPoint(right, centre.y())})
            QVERIFY2(changed(at), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
        // ...and leaves its corners' outside alone: they are round.
        for (const QPoint at : {QPoint(left, top), QPoint(right, top), QPoint(left, bottom), QPoint(right, bottom)})
            QVERIFY2(!changed(at), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
        // The pointer leaves, so the next page does not open under it.
        QTest::mouseMove(&page, QPoint(page.width() - 10, page.height() - 10));
    }
};

// Supplies main() with an application object for widgets and runs the class's private slots. The
// generated file is included after it because a class with Q_OBJECT declared in a source file
// needs its meta-object code in the same unit.
QTEST_MAIN(TestRemoteHomePage)
#include "tst_remote_home_page.moc"

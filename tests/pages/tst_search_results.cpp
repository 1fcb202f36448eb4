/*
 * Drives the search results body through Qt Test, with a scripted source standing in for a real
 * one. Each test writes per-kind plans into the source, then shows a body built on them, waits
 * until it has loaded and compares what it offers with the plan. The order matters: plans, the
 * remembered tab and a hold are set before the body is shown. Holding the source's answers lets a
 * test look at the state in between. The clock, the theme and the remembered tab outlive a single
 * body, so they are reset before each test.
 */
#include <QAccessible>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/search/result_cards.h"
#include "pages/search/result_songs.h"
#include "pages/search/search_memory.h"
#include "pages/search/search_results.h"
#include "state/routes.h"
#include "support/app_state_test_access.h"
#include "support/toast_recorder.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/heart_small.h"
#include "ui/line_tabs.h"
#include "ui/motion.h"
#include "ui/tap.h"
#include "ui/theme.h"

// The results body over a real state and a source whose four kinds answer
// from plans: counts with and without totals, see-all links, load-more,
// failing kinds, the remembered tab, and what each row and card reports
// and opens.

namespace {

// How one kind answers: `available` items in pages of `page`, the total the
// source reports (0: none), or a failure.
struct KindPlan {
    // The tests fill this struct by position (available, page, total, failure, moreFailure), so a
    // field added or moved here shifts the meaning of every braced plan below.
    int available = 0;
    // Caps one answer, whatever is available: 230 items in pages of 30 load 30 at first.
    int page = 30;
    // Zero leaves the total out of the answer altogether, so the tab has to count what is loaded.
    qint64 total = 0;
    // Checked before the offset, so it fails the first page as well as later ones; moreFailure
    // lets the first page through.
    QString failure;
    // Loading more fails.
    QString moreFailure;
};

// Answers each search from the plan of its kind and numbers the items from 1, so a test can tell
// from an id which position it came from. Both operations first wait on the base class's answer(),
// which is what hold() and release() act on.
class PlanSource : public FakeSource {
public:
    // The default adds followArtist to the base operations. Passing a smaller set is how a test
    // gets a source that cannot follow.
    explicit PlanSource(QSet<QString> ops = defaultOps() + QSet<QString>{QStringLiteral("followArtist")})
        : FakeSource(QStringLiteral("plans"), std::move(ops))
    {}

    // Keyed by the plural kind name, such as "tracks". A kind without an entry gets a default
    // plan, which is a successful answer with no items and not a failure.
    QMap<QString, KindPlan> plans;
    // Track numbers (from 1) flagged unavailable.
    QSet<int> unavailable;
    // While empty, following succeeds; otherwise this text is thrown and is expected to come up as
    // the toast.
    QString followFailure;

    // Static, so that rowTexts can build single albums without a source. Item 1 is the odd one on
    // purpose: its album has a release text without a leading year, its playlist has no owner.
    // Tests that need ordinary data take item 2.
    static Json item(const QString& kind, int n)
    {
        // The first two letters of the kind and the number: "tracks" and 3 give "tr3", "playlists"
        // and 2 give "pl2". The singular kind names start with the same two letters, which
        // cardsAndRowsReportTheirHits relies on.
        const QString id = kind.left(2) + QString::number(n);
        // Drops the plural s and raises the first letter, so "tracks" and 3 become "Track 3".
        const std::string name =
            json::toStd(kind.left(1).toUpper() + kind.mid(1, kind.size() - 2) + u' ' + QString::number(n));
        if (kind == QLatin1String("tracks"))
            return Json{{"id", json::toStd(id)},
                        {"name", name},
                        {"duration", 61000},
                        {"artists", {{{"id", "ar1"}, {"name", "Someone"}}}},
                        {"album", {{"id", "al1"}, {"name", "Record"}, {"released", "2019-04-01"}}}};
        if (kind == QLatin1String("albums"))
            return Json{{"id", json::toStd(id)}, {"name", name}, {"released", n == 1 ? "Spring 2019" : "2019-04-01"}};
        if (kind == QLatin1String("artists")) return Json{{"id", json::toStd(id)}, {"name", name}};
        return Json{{"id", json::toStd(id)}, {"name", name}, {"owner", n == 1 ? "" : "Owner"}, {"trackCount", 0}};
    }

    // Builds one page of JSON and passes it through SearchResult::fromJson, so the body gets
    // results parsed from JSON and not structs filled by hand.
    QCoro::Task<SearchResult> search(QString query, SearchKind kind, qint64 offset = 0) override
    {
        const QString name = searchKindName(kind);
        // The kind and the offset go into the recorded call, such as "tracks 30"; searches() reads
        // them back to show which pages were asked for.
        QCoro::Task<Json> wait = answer(QStringLiteral("search"), name + u' ' + QString::number(offset));
        co_await std::move(wait);
        // Looked up after the wait, so a plan changed while the source is held still counts for
        // the held search.
        const KindPlan plan = plans.value(name);
        if (!plan.failure.isEmpty()) throw SourceError(SourceErrorKind::failed, plan.failure);
        if (offset > 0 && !plan.moreFailure.isEmpty()) throw SourceError(SourceErrorKind::failed, plan.moreFailure);
        Json items = Json::array();
        // The last item number of this page. With 70 available and pages of 30, offset 30 gives
        // items 31 to 60 and offset 60 gives 61 to 70. An offset at or past the end gives an empty
        // page.
        const int end = std::min<int>(plan.available, int(offset) + plan.page);
        for (int n = int(offset) + 1; n <= end; ++n) {
            Json entry = item(name, n);
            // Set only when flagged, so ordinary tracks have no such key. The numbers count over
            // all pages, not within one.
            if (kind == SearchKind::tracks && unavailable.contains(n)) entry["unavailable"] = true;
            items.push_back(entry);
        }
        // True while items remain after this page: after item 60 of 70 it is true, after item 70
        // false. The total plays no part in it.
        Json result{{json::toStd(name), items}, {"more", end < plan.available}};
        if (plan.total > 0) result["total"] = plan.total;
        co_return SearchResult::fromJson(result);
    }

    // Fails only after the wait, so a test that holds the source sees the button's state before
    // the failure arrives.
    QCoro::Task<void> followArtist(QString id, bool on) override
    {
        QCoro::Task<Json> wait = answer(QStringLiteral("followArtist"), id + (on ? " on" : " off"));
        co_await std::move(wait);
        if (!followFailure.isEmpty()) throw SourceError(SourceErrorKind::failed, followFailure);
    }
};

// One app state, source, window and results body, with helpers that read the body the way a user
// would see it. The helpers look only at the content of the current tab, so what they return
// changes with the selected tab.
struct Results {
    // The source has to be registered with the state before show(), because the body is given only
    // the source's id.
    explicit Results(std::shared_ptr<PlanSource> planned = std::make_shared<PlanSource>()) : source(planned)
    {
        internals(*f).sources.add(source);
        // A fixed size, because the body takes its geometry from the window's rect and
        // theOverviewColumns works out widths from it.
        window.resize(1208, 760);
    }
    // Can be called again for a new query. The old body is deleted first, so pointers taken from
    // it, to tabs, rows or buttons, are dead afterwards. The new body belongs to the window, and
    // its hits go into the same list as before.
    void show(const QString& query = QStringLiteral("q"))
    {
        delete body;
        body = new SearchResults(
            *f, source->id(), query, [this](const SearchHit& hit) { hits << hit; }, &window);
        body->setGeometry(window.rect());
        window.show();
    }
    bool loaded() const { return body->loaded(); }
    // Gives one text per tab, with "-" for a tab that has no count, as the overview has none.
    // Without tabs the list is empty, which is what the test for four failing kinds expects.
    QStringList tabCounts() const
    {
        QStringList counts;
        if (!body->tabs()) return counts;
        for (const LineTab* tab : body->tabs()->tabs()) counts << tab->spec().count.value_or(QStringLiteral("-"));
        return counts;
    }
    // Finds the links by their object name, so the accessible name stays free to be what is
    // compared.
    QStringList links() const
    {
        QStringList texts;
        if (QScrollArea* content = body->tabContent())
            for (Tap* link : content->findChildren<Tap*>(QStringLiteral("see_all"))) texts << link->accessibleName();
        return texts;
    }
    // Searches the current tab's content at all depths. The list is empty while there is no
    // content, so callers use value(0) or check the size before they index.
    template <typename T>
    QList<T*> shown() const
    {
        QScrollArea* content = body->tabContent();
        return content ? content->findChildren<T*>() : QList<T*>();
    }
    // Drops the leading "search " (seven characters) and skips other operations, so "search tracks
    // 30" comes back as "tracks 30".
    QStringList searches() const
    {
        QStringList asked;
        for (const QString& call : source->calls)
            if (call.startsWith(QLatin1String("search "))) asked << call.mid(7);
        return asked;
    }

    // Members are destroyed in reverse order: the window, and the body it owns, go before the
    // source and the state that the body was built on. Keep the window declared after both.
    FixtureApp f;
    std::shared_ptr<PlanSource> source;
    QWidget window;
    SearchResults* body = nullptr;
    QList<SearchHit> hits;
};

}  // namespace

// Each slot is one test, and a slot ending in _data feeds the rows of the test it is named after.
// Tabs are numbered 0 overview, 1 songs, 2 albums, 3 artists and 4 playlists throughout.
class TestSearchResults : public QObject {
    Q_OBJECT

private slots:
    // Pins English once for the whole run, because several tests compare literal texts such as
    // "View all 6 songs" or "Like".
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }
    // Runs before every test and every data row. The remembered tab is shared between bodies, so
    // without the reset a test that left it on 3 would make the next one open on artists instead
    // of the overview.
    void init()
    {
        motion::setClock(&clock_);
        theme::apply(0);
        search::setRememberedTab(0);
    }
    // Detaches the clock, so that no pointer to the member stays behind when the test object goes.
    void cleanup() { motion::setClock(nullptr); }

    // A tab counts the source's total when it gives one, else what is loaded;
    // the overview links to all songs from six and to all albums above the
    // smaller of the loaded albums and six.
    void countsAndSeeAllLinks_data()
    {
        QTest::addColumn<int>("tracks");
        QTest::addColumn<qint64>("tracksTotal");
        QTest::addColumn<int>("albums");
        QTest::addColumn<qint64>("albumsTotal");
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<QStringList>("links");
        // The albums here are the case without a link: 3 loaded and no total make a count of 3,
        // which is not above the smaller of 3 and six.
        QTest::newRow("a total of 230, 30 loaded")
            << 230 << qint64(230) << 3 << qint64(0) << QStringList{"-", "230", "3", "0", "0"}
            << QStringList{"View all 230 songs"};
        QTest::newRow("5 songs, no total")
            << 5 << qint64(0) << 0 << qint64(0) << QStringList{"-", "5", "0", "0", "0"} << QStringList{};
        QTest::newRow("6 songs, no total") << 6 << qint64(0) << 0 << qint64(0) << QStringList{"-", "6", "0", "0", "0"}
                                           << QStringList{"View all 6 songs"};
        // The smaller of 7 and six is six, and 7 is above it, so the link shows.
        QTest::newRow("7 albums, no total") << 0 << qint64(0) << 7 << qint64(0) << QStringList{"-", "0", "7", "0", "0"}
                                            << QStringList{"View all 7 albums"};
        // A total larger than what is loaded is enough for a link: 40 is above the smaller of 3
        // and six, which is 3.
        QTest::newRow("3 albums of 40") << 0 << qint64(0) << 3 << qint64(40) << QStringList{"-", "0", "40", "0", "0"}
                                        << QStringList{"View all 40 albums"};
    }
    void countsAndSeeAllLinks()
    {
        QFETCH(int, tracks);
        QFETCH(qint64, tracksTotal);
        QFETCH(int, albums);
        QFETCH(qint64, albumsTotal);
        QFETCH(QStringList, counts);
        QFETCH(QStringList, links);
        Results r;
        r.source->plans[QStringLiteral("tracks")] = {tracks, 30, tracksTotal, {}, {}};
        r.source->plans[QStringLiteral("albums")] = {albums, 30, albumsTotal, {}, {}};
        r.show();
        QTRY_VERIFY(r.loaded());
        QCOMPARE(r.tabCounts(), counts);
        QCOMPARE(r.links(), links);
        // The overview shows at most five songs, however many are loaded.
        auto songs = r.shown<search_results::SongList>();
        // Without any songs the overview has no song list at all, not an empty one.
        QCOMPARE(songs.size(), tracks > 0 ? 1 : 0);
        if (!songs.isEmpty()) QCOMPARE(songs[0]->shownRows(), std::min(tracks, 5));
    }

    void loadMoreAppends_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QStringList>("counts");
        // The counts are those after the first, second and third page. Without a total the count
        // grows with the loading; with one it stands at 70 from the start.
        QTest::newRow("no total") << qint64(0) << QStringList{"30", "60", "70"};
        QTest::newRow("a total") << qint64(70) << QStringList{"70", "70", "70"};
    }
    void loadMoreAppends()
    {
        QFETCH(qint64, total);
        QFETCH(QStringList, counts);
        Results r;
        r.source->plans[QStringLiteral("tracks")] = {70, 30, total, {}, {}};
        r.show();
        QTRY_VERIFY(r.loaded());
        r.body->selectTab(1);
        QCOMPARE(r.tabCounts()[1], counts[0]);
        // A QPointer turns null if the body deletes the button, where a plain pointer would
        // dangle.
        QPointer<Btn> button = r.body->loadMoreButton();
        QVERIFY(button);
        QCOMPARE(button->label(), l10n::L().actionLoadMore());

        // While the page loads the button is disabled; a second click starts nothing.
        r.source->hold();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->label(), l10n::L().stateLoadingShort());
        QVERIFY(!button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // Calls the loading step directly, past the disabled button, so the body itself has to
        // refuse a second load while one is running. The list of searches below would otherwise
        // hold a further request.
        r.body->_more(SearchKind::tracks);
        r.source->release();
        QTRY_COMPARE(r.body->results().at(SearchKind::tracks).tracks.size(), 60);
        // Filtered to tracks because the other kinds are searched at offset 0 as well. Exactly one
        // request per page is expected.
        QCOMPARE(r.searches().filter(QStringLiteral("tracks")), QStringList({"tracks 0", "tracks 30"}));
        QCOMPARE(r.tabCounts()[1], counts[1]);
        QCOMPARE(r.shown<search_results::SongList>()[0]->shownRows(), 60);
        QVERIFY(r.body->results().at(SearchKind::tracks).more);

        // The last page: the button goes.
        QTRY_VERIFY(r.body->loadMoreButton() && r.body->loadMoreButton()->isEnabled());
        // The button is fetched again here instead of reusing the earlier pointer, as the body may
        // have replaced it.
        QTest::mouseClick(r.body->loadMoreButton(), Qt::LeftButton);
        QTRY_COMPARE(r.body->results().at(SearchKind::tracks).tracks.size(), 70);
        QCOMPARE(r.tabCounts()[1], counts[2]);
        QVERIFY(!r.body->loadMoreButton());
        const QList<Track> loaded = r.body->results().at(SearchKind::tracks).tracks;
        // The seam between pages one and two: index 29 is the last item of the first page and
        // index 30 the first of the second, so a gap or a repeated item would show here.
        QCOMPARE(loaded[29].id, QStringLiteral("tr30"));
        QCOMPARE(loaded[30].id, QStringLiteral("tr31"));
    }

    // The wheel over the song rows scrolls the tab's content.
    void theWheelOverSongsScrollsTheTab()
    {
        Results r;
        // All 60 songs come in one page, enough for the tab to be taller than the window and have
        // something to scroll.
        r.source->plans[QStringLiteral("tracks")] = {60, 60, 0, {}, {}};
        search::setRememberedTab(1);
        r.show();
        QTRY_VERIFY(r.loaded());
        QScrollArea* content = r.body->tabContent();
        QTRY_VERIFY(content->verticalScrollBar()->maximum() > 0);
        search_results::SongList* songs = r.shown<search_results::SongList>().value(0);
        QVERIFY(QTest::qWaitForWindowExposed(&r.window));
        // Through the window, as the pointer's wheel arrives.
        const QPoint at = songs->viewport()->mapTo(&r.window, QPoint(200, 100));
        // An angle delta of -120 is one notch downwards. Sent to the window handle, the event goes
        // through Qt's own choice of widget and its passing on to parents, which sending it
        // straight to the scroll area would skip.
        QWheelEvent wheel(at, r.window.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(r.window.windowHandle(), &wheel);
        QVERIFY(content->verticalScrollBar()->value() > 0);
    }

    void aFailedLoadMoreShowsAToastAndKeepsTheResults()
    {
        Results r;
        // Only moreFailure is set, so the first 12 albums load and just the next page fails.
        r.source->plans[QStringLiteral("albums")] = {50, 12, 0, {}, QStringLiteral("Server busy")};
        search::setRememberedTab(2);
        r.show();
        QTRY_VERIFY(r.loaded());
        // Has to exist before the click, so that it is there when the toast is raised.
        ToastRecorder toasts;
        QTest::mouseClick(r.body->loadMoreButton(), Qt::LeftButton);
        QTRY_COMPARE(toasts.texts, QStringList{QStringLiteral("Server busy")});
        // The button must come back enabled and with its first label, so the user can try again.
        QTRY_VERIFY(r.body->loadMoreButton()->isEnabled());
        QCOMPARE(r.body->loadMoreButton()->label(), l10n::L().actionLoadMore());
        QCOMPARE(r.body->results().at(SearchKind::albums).albums.size(), 12);
        QCOMPARE(r.shown<search_results::AlbumCard>().size(), 12);
    }

    // Kinds that fail have no results; only when all four fail does the
    // body show the first failure (in kind order).
    void failingKinds_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("counts");
        QTest::newRow("tracks fail") << QStringList{"tracks"} << QString() << QStringList{"-", "0", "4", "4", "4"};
        QTest::newRow("three fail") << QStringList{"tracks", "albums", "playlists"} << QString()
                                    << QStringList{"-", "0", "0", "4", "0"};
        QTest::newRow("all fail") << QStringList{"playlists", "artists", "albums", "tracks"}
                                  << QStringLiteral("tracks down") << QStringList{};
    }
    void failingKinds()
    {
        QFETCH(QStringList, failing);
        QFETCH(QString, message);
        QFETCH(QStringList, counts);
        Results r;
        for (const QString kind : {"tracks", "albums", "artists", "playlists"})
            r.source->plans[kind] = {4, 30, 0, failing.contains(kind) ? kind + QStringLiteral(" down") : QString(), {}};
        r.show();
        QTRY_VERIFY(r.loaded());
        // The message stays empty as long as one kind answers, even if the others failed. With all
        // four down it is the text for tracks, the first kind.
        QCOMPARE(r.body->message(), message);
        QCOMPARE(r.tabCounts(), counts);
        QCOMPARE(bool(r.body->error()), !message.isEmpty());
    }

    void noResultsAndTheSpinner()
    {
        Results r;
        // Held before the body is built, so its first searches cannot finish before the spinner is
        // checked.
        r.source->hold();
        r.show(QStringLiteral("nothing"));
        QVERIFY(r.body->spinner());
        QVERIFY(!r.body->tabs());
        r.source->release();
        QTRY_VERIFY(r.loaded());
        QVERIFY(!r.body->spinner());
        // No plans are set, so all four kinds succeed with nothing. This is the message for an
        // empty result, which names the query, and not an error.
        QCOMPARE(r.body->message(), l10n::L().searchNoResults(QStringLiteral("nothing")));
    }

    void theChosenTabOutlivesTheBody()
    {
        Results r;
        for (const QString kind : {"tracks", "albums", "artists", "playlists"})
            r.source->plans[kind] = {3, 30, 0, {}, {}};
        r.show();
        QTRY_VERIFY(r.loaded());
        // A real click on the tab, since the test is about the user's choice being remembered.
        QTest::mouseClick(r.body->tabs()->tabs()[3], Qt::LeftButton);
        QCOMPARE(search::rememberedTab(), 3);
        QCOMPARE(r.shown<search_results::ArtistRow>().size(), 3);
        // A new query opens on the artists tab.
        r.show(QStringLiteral("other"));
        QTRY_VERIFY(r.loaded());
        QCOMPARE(r.body->tabs()->selected(), 3);
        QCOMPARE(r.shown<search_results::ArtistRow>().size(), 3);
        QVERIFY(r.shown<search_results::SongList>().isEmpty());
    }

    // The overview's right column holds what there is of artists and
    // playlists; without either the left column takes the whole width.
    void theOverviewColumns_data()
    {
        QTest::addColumn<int>("artists");
        QTest::addColumn<int>("playlists");
        QTest::newRow("both") << 3 << 6;
        QTest::newRow("artists only") << 3 << 0;
        QTest::newRow("neither") << 0 << 0;
    }
    void theOverviewColumns()
    {
        QFETCH(int, artists);
        QFETCH(int, playlists);
        Results r;
        r.source->plans[QStringLiteral("tracks")] = {8, 30, 0, {}, {}};
        r.source->plans[QStringLiteral("artists")] = {artists, 30, 0, {}, {}};
        r.source->plans[QStringLiteral("playlists")] = {playlists, 30, 0, {}, {}};
        r.show();
        QTRY_VERIFY(r.loaded());
        // The overview caps both kinds: 3 artists show as 2 rows and 6 playlists as 4.
        QCOMPARE(r.shown<search_results::ArtistRow>().size(), std::min(artists, 2));
        QCOMPARE(r.shown<search_results::PlaylistRow>().size(), std::min(playlists, 4));
        QTRY_VERIFY(r.shown<search_results::SongList>()[0]->width() > 100);
        const int songsWidth = r.shown<search_results::SongList>()[0]->width();
        // The width between the side margins, plus 16 because a song row's fill reaches 8 px past
        // the content on both sides.
        const int full = r.window.width() - 2 * SearchResults::kSide + 16;
        if (artists + playlists == 0)
            QCOMPARE(songsWidth, full);
        else
            QCOMPARE(songsWidth, full - SearchResults::kRightColumn - SearchResults::kColumnGap);
    }

    // The "All N" links stand at the right end of their headings, inside
    // them and in sight, and take the pointer there.
    void theAllLinksShowBesideTheirHeadings()
    {
        Results r;
        r.source->plans[QStringLiteral("tracks")] = {8, 30, 0, {}, {}};
        // Three are loaded but the total is 12, so the heading's link has to read "All 12". The
        // playlists below give no total, and theirs counts the loaded 6.
        r.source->plans[QStringLiteral("artists")] = {3, 30, 12, {}, {}};
        r.source->plans[QStringLiteral("playlists")] = {6, 30, 0, {}, {}};
        r.show();
        QTRY_VERIFY(r.loaded());
        QStringList shown;
        Tap* artistsLink = nullptr;
        for (Tap* link : r.body->tabContent()->findChildren<Tap*>(QStringLiteral("see_all"))) {
            // Leaves out the songs link, which has the same object name but starts with "View
            // all".
            if (!link->accessibleName().startsWith(QLatin1String("All"))) continue;
            QWidget* header = link->parentWidget();
            QTRY_VERIFY(link->isVisible() && header->width() > 100);
            shown << link->accessibleName();
            if (link->accessibleName() == QLatin1String("All 12")) artistsLink = link;
            QVERIFY(link->width() > 20);
            // QRect::right() is the last pixel inside the rect, one less than x plus width, hence
            // the - 1 for a link that ends flush with its heading.
            QCOMPARE(link->geometry().right(), header->width() - 1);
            QVERIFY(header->rect().contains(link->geometry()));
            // Its text is painted where it stands.
            const QImage face = header->grab().toImage();
            // The grabbed image is in device pixels while the geometry is in logical ones, so each
            // position is scaled by the ratio before it is read.
            const double ratio = face.devicePixelRatio();
            bool inked = false;
            for (int x = link->x(); x <= link->geometry().right() && !inked; ++x)
                for (int y = link->y(); y <= link->geometry().bottom() && !inked; ++y)
                    inked = qGray(face.pixel(QPoint(int(x * ratio), int(y * ratio)))) > 100;
            QVERIFY(inked);
        }
        // Sorted as text, so "All 12" comes before "All 6" and the order in which the links are
        // found does not matter.
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("All 12"), QStringLiteral("All 6")}));
        QVERIFY(artistsLink);
        QTest::mouseClick(artistsLink, Qt::LeftButton, {}, artistsLink->rect().center());
        QTRY_COMPARE(r.body->tabs()->selected(), 3);
    }

    // The artists and playlists tabs are a column 600 px wide, whatever their
    // rows would take.
    void theArtistsAndPlaylistsTabsAreSixHundredWide_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("artists") << 3;
        QTest::newRow("playlists") << 4;
    }
    void theArtistsAndPlaylistsTabsAreSixHundredWide()
    {
        QFETCH(int, tab);
        Results r;
        r.source->plans[QStringLiteral("artists")] = {3, 30, 0, {}, {}};
        r.source->plans[QStringLiteral("playlists")] = {3, 30, 0, {}, {}};
        search::setRememberedTab(tab);
        r.show();
        QTRY_VERIFY(r.loaded());
        QWidget* row = tab == 3 ? static_cast<QWidget*>(r.shown<search_results::ArtistRow>().value(0))
                                : static_cast<QWidget*>(r.shown<search_results::PlaylistRow>().value(0));
        QVERIFY(row);
        // Playlist rows have a fill that reaches 8 px out on both sides, so they are 16 px wider
        // than the column and start 8 px further left. Artist rows match the column exactly.
        QTRY_COMPARE(row->width(), SearchResults::kNarrowColumn + (tab == 3 ? 0 : 16));
        QCOMPARE(row->mapTo(r.body, QPoint(0, 0)).x(), SearchResults::kSide - (tab == 3 ? 0 : 8));
    }

    // A click on a card or row reports its hit and opens its page.
    void cardsAndRowsReportTheirHits_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sub");
        QTest::newRow("album") << 2 << QStringLiteral("album") << QString();
        QTest::newRow("artist") << 3 << QStringLiteral("artist") << QString();
        QTest::newRow("playlist") << 4 << QStringLiteral("playlist") << QString();
    }
    void cardsAndRowsReportTheirHits()
    {
        QFETCH(int, tab);
        QFETCH(QString, kind);
        Results r;
        for (const QString k : {"tracks", "albums", "artists", "playlists"}) r.source->plans[k] = {3, 30, 0, {}, {}};
        search::setRememberedTab(tab);
        r.show();
        QTRY_VERIFY(r.loaded());
        Tap* target = nullptr;
        // Takes the second item, because the first playlist has no owner and the hit's sub text
        // could not be checked on it. value(1) gives null if there are fewer than two, which the
        // check below catches.
        if (kind == QLatin1String("album")) target = r.shown<search_results::AlbumCard>().value(1);
        if (kind == QLatin1String("artist")) target = r.shown<search_results::ArtistRow>().value(1);
        if (kind == QLatin1String("playlist")) target = r.shown<search_results::PlaylistRow>().value(1);
        QVERIFY(target);
        // Waits for the layout, because a click on a widget without a size would miss it.
        QTRY_VERIFY(target->isVisible() && target->width() > 0);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(r.hits.size(), 1);
        const SearchHit hit = r.hits[0];
        QCOMPARE(hit.kind, kind);
        QCOMPARE(hit.source, QStringLiteral("plans"));
        // The singular kind gives the same prefix as the plan's name, so "album" leads to "al2".
        QCOMPARE(hit.id, kind.left(2) + QStringLiteral("2"));
        QVERIFY(!hit.track);
        if (kind == QLatin1String("album")) QCOMPARE(hit.sub, QString());
        if (kind == QLatin1String("playlist")) QCOMPARE(hit.sub, QStringLiteral("Owner"));
        // The path is built from the hit's own id, so the page that opened and the hit that was
        // reported have to agree.
        QCOMPARE(r.f->path(), Route::remoteNamed(kind, QStringLiteral("plans"), hit.id).text());
    }

    // Double-clicking a song plays all loaded available results from it; an
    // unavailable one does nothing, the current one pauses or resumes.
    void songRowsPlayTheLoadedList()
    {
        Results r;
        r.source->plans[QStringLiteral("tracks")] = {12, 30, 0, {}, {}};
        // Track 2 is row 1, since rows count from 0 and tracks from 1.
        r.source->unavailable = {2};
        r.show();
        QTRY_VERIFY(r.loaded());
        search_results::SongList* songs = r.shown<search_results::SongList>().value(0);
        QVERIFY(songs);
        QCOMPARE(songs->shownRows(), 5);
        // The row's rect is used in the viewport's coordinates, so the click goes to the viewport
        // and not to the list itself.
        const auto dclick = [songs](int row) {
            const QRectF rect = songs->rowRect(row);
            QTest::mouseDClick(songs->viewport(), Qt::LeftButton, {},
                               QPoint(int(rect.left() + 70), int(rect.top() + 16)));
        };
        // Before the list is laid out the rect may be empty, and the double click would land on
        // the wrong spot.
        QTRY_VERIFY(songs->rowRect(1).height() > 0);

        dclick(1);  // unavailable
        QVERIFY(r.hits.isEmpty());
        QVERIFY(!r.f->hasQueue());

        dclick(2);
        QTRY_COMPARE(r.f->track().track->id, QStringLiteral("tr3"));
        QCOMPARE(r.f->queueName(), l10n::L().searchQueueName(QStringLiteral("q")));
        // The queue holds the 11 available loaded tracks, starting at the third one.
        QCOMPARE(r.f->upNext().size(), 9);
        QCOMPARE(r.hits.size(), 1);
        QCOMPARE(r.hits[0].kind, QStringLiteral("track"));
        QCOMPARE(r.hits[0].id, QStringLiteral("tr3"));
        QCOMPARE(r.hits[0].sub, QStringLiteral("Someone"));

        // The current song toggles playback and reports nothing more.
        const bool playing = r.f->playing();
        dclick(2);
        QTRY_COMPARE(r.f->playing(), !playing);
        QCOMPARE(r.hits.size(), 1);
    }

    // An album too long for its share is cut and keeps the gap before the
    // year; its link, the play overlay and the heart are named for assistive
    // technology.
    void aCutAlbumKeepsTheGapBeforeTheYear()
    {
        using search_results::SongList;
        FixtureApp f;
        QWidget window;
        window.resize(900, 200);
        const data::Track track = f.fixture.entry(QStringLiteral("tr-long-1"));
        auto* songs = new SongList(*f, {track}, 1, QString(), {}, &window);
        // The height follows from the width, so both use the same 900, which the column sums below
        // start from too.
        songs->setGeometry(0, 0, 900, songs->heightForWidth(900));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(songs)->child(0);
        QVERIFY(row);
        QStringList names;
        QRect album;
        for (int i = 0; i < row->childCount(); ++i) {
            names << row->child(i)->text(QAccessible::Name);
            // The album's link is found by its full name, even though the painted text is cut.
            if (names.last() == track.album) album = row->child(i)->rect();
        }
        // In reading order: the play overlay on the cover first, the heart last.
        QCOMPARE(names.first(), QStringLiteral("Play"));
        QCOMPARE(names.last(), QStringLiteral("Like"));
        QVERIFY(!album.isEmpty());
        // Walks in from the right edge, one column at a time: inset, trailing space, duration,
        // gap, heart, year. What is left is the x where the year column starts.
        const double yearLeft = 900 - SongList::kInset - SongList::kTrail - SongList::kDurationCell -
                                SongList::kHeartGap - heart_small::kBox - SongList::kYearCell;
        const QFont names13 = theme::ts(13, theme::Ts().w(500)).font;
        // Accessible rects are in screen coordinates, hence mapFromGlobal. The + 1 turns the last
        // pixel into the edge after it. The ellipsis is added in the 13 px album font, as the
        // link's rect is taken to end before it.
        const double ellipsisEnd =
            songs->mapFromGlobal(album.topRight()).x() + 1 + QFontMetricsF(names13).horizontalAdvance(u'\u2026');
        QVERIFY2(
            ellipsisEnd <= yearLeft - SongList::kGap + 1,
            qPrintable(QStringLiteral("the album ends at %1, the year starts at %2").arg(ellipsisEnd).arg(yearLeft)));
    }

    // A song row draws its content 8 px inside its fill on both sides: the
    // cover from the left inset, the duration ending 2 px before the right one.
    void songRowsKeepTheirInsets()
    {
        using search_results::SongList;
        FixtureApp f;
        QWidget window;
        window.resize(900, 200);
        const data::Track track = f.fixture.entry(QStringLiteral("tr-harbour-3"));
        auto* songs = new SongList(*f, {track}, 1, QString(), {}, &window);
        songs->setGeometry(0, 0, 900, songs->heightForWidth(900));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The manual clock does not move by itself, so it is moved on here before the row is
        // grabbed.
        clock_.advance(2000);
        const QImage row = songs->grab().toImage();
        // What the content lies on (the row's fill where it shows one), in
        // the row's middle, away from the fill's rounded corners.
        const QRgb ground = row.pixel(row.width() / 2, 2);
        // The starting values lie outside the row, so if nothing differs from the ground both
        // checks below fail instead of passing by chance.
        int first = row.width();
        int last = -1;
        // Scans a band of 13 lines around the row's middle, which keeps the fill's rounded corners
        // out of it.
        for (int y = row.height() / 2 - 6; y <= row.height() / 2 + 6; ++y)
            for (int x = 0; x < row.width(); ++x)
                if (row.pixel(x, y) != ground) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        QCOMPARE(first, int(SongList::kInset));
        const int durationEnd = 900 - int(SongList::kInset + SongList::kTrail);
        // A small range instead of one value, because the last digit's shape decides which pixel
        // is the final one: it has to lie within the 4 px before the end of the duration's column.
        QVERIFY2(last < durationEnd && last >= durationEnd - 4,
                 qPrintable(QStringLiteral("the row's content ends at %1").arg(last)));
    }

    void followFlipsAtOnceAndBackOnFailure()
    {
        Results r;
        r.source->plans[QStringLiteral("artists")] = {2, 30, 0, {}, {}};
        r.source->followFailure = QStringLiteral("Cannot follow now");
        search::setRememberedTab(3);
        r.show();
        QTRY_VERIFY(r.loaded());
        search_results::ArtistRow* row = r.shown<search_results::ArtistRow>().value(0);
        QVERIFY(row && row->followButton());
        QCOMPARE(row->followButton()->label(), l10n::L().actionFollow());
        ToastRecorder toasts;
        // Held before the click, so the label can only have changed ahead of the source's answer.
        r.source->hold();
        QTest::mouseClick(row->followButton(), Qt::LeftButton);
        QCOMPARE(row->followButton()->label(), l10n::L().actionFollowing());
        QCOMPARE(row->followButton()->icon(), std::optional(QStringLiteral("check")));
        // The button takes its own click: no hit, no page.
        QVERIFY(r.hits.isEmpty());
        r.source->release();
        // After the release the source throws, and the row has to go back to the label it had
        // before the click.
        QTRY_COMPARE(row->followButton()->label(), l10n::L().actionFollow());
        QCOMPARE(toasts.texts, QStringList{QStringLiteral("Cannot follow now")});
        QVERIFY(r.source->calls.contains(QStringLiteral("followArtist ar1 on")));
    }

    void noFollowButtonWithoutTheOperation()
    {
        // Only the base operations, without followArtist. The rows still show, just without the
        // button.
        Results r(std::make_shared<PlanSource>(FakeSource::defaultOps()));
        r.source->plans[QStringLiteral("artists")] = {2, 30, 0, {}, {}};
        r.show();
        QTRY_VERIFY(r.loaded());
        const auto rows = r.shown<search_results::ArtistRow>();
        QCOMPARE(rows.size(), 2);
        for (const search_results::ArtistRow* row : rows) QVERIFY(!row->followButton());
    }

    void rowTexts()
    {
        // A playlist without owner and without tracks has one line; an
        // album whose release text does not start with a number has no year.
        Playlist playlist;
        // The owner wins over the track count, and a count of zero gives no text, so the second
        // line appears only when there is something to say.
        QCOMPARE(SearchResults::_meta(playlist), QString());
        playlist.trackCount = 12;
        QCOMPARE(SearchResults::_meta(playlist), l10n::L().countTracks(12));
        playlist.owner = QStringLiteral("Ana");
        QCOMPARE(SearchResults::_meta(playlist), QStringLiteral("Ana"));
        // Item 1 has the release text "Spring 2019", where the year is not at the start, and item
        // 2 has "2019-04-01", which gives "2019".
        search_results::AlbumCard undated(Album::fromJson(PlanSource::item(QStringLiteral("albums"), 1)), {});
        search_results::AlbumCard dated(Album::fromJson(PlanSource::item(QStringLiteral("albums"), 2)), {});
        QCOMPARE(undated.yearText(), QString());
        QCOMPARE(dated.yearText(), QStringLiteral("2019"));
        // The year takes a line of its own, so a card without one asks for less height.
        QVERIFY(dated.sizeHint().height() > undated.sizeHint().height());
    }

private:
    // One clock for all tests. init() hands out its address and cleanup() withdraws it, so it must
    // live as long as the test object.
    motion::ManualClock clock_;
};

// Supplies main() with the application object that the widgets need. The moc file is included
// below it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSearchResults)
#include "tst_search_results.moc"

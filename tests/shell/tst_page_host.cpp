/*
 * Checks how the page host turns a route into a page and when it replaces that page. routeOf()
 * resolves a parsed route against the current source, switchKey() decides whether two routes may
 * share a page instance, and the host slides to a new page when the key changes. The pure route
 * tests need only the state; the others build a host in a window through makeHost(). Animations
 * run on a manual clock, so a test calls settle() to let the host take a change and step() to move
 * the slide.
 */
#include <QPaintEvent>
#include <QTest>

#include "l10n/l10n.h"
#include "pages/library/library_page.h"
#include "pages/placeholder_page.h"
#include "shell/page_host.h"
#include "state/routes.h"
#include "support/app_state_test_access.h"
#include "support/view_fixture.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/motion.h"

// Lets a test data column hold a Route::Kind.
Q_DECLARE_METATYPE(Route::Kind)

// The route table, the switch key and the page switch, over a state whose
// current source is the view fixture's (it has a home and a discover page).
class TestPageHost : public QObject {
    Q_OBJECT

private:
    // Shared by the tests through a bare pointer given to motion, and declared first so that it
    // outlives the window and the state.
    motion::ManualClock clock_;
    std::unique_ptr<FixtureApp> app_;
    std::unique_ptr<QWidget> window_;
    // A child of window_, which deletes it. It is usable only from makeHost() until cleanup()
    // resets the window.
    PageHost* host_ = nullptr;

    // The first star opens the unique_ptr, the second asks the fixture for its state.
    AppState& app() { return **app_; }

    void makeHost()
    {
        // The host makes its first page for the route the state has at this moment, so a test that
        // cares about that page goes to its route before calling this.
        window_ = std::make_unique<QWidget>();
        window_->resize(900, 600);
        host_ = new PageHost(app(), window_.get());
        host_->setGeometry(window_->rect());
        window_->show();
    }

    // Lets the host's binding refresh.
    void settle() { QCoreApplication::processEvents(); }

    void step(int ms)
    {
        // Moves in frames of 16 ms and rounds up: step(96) is 6 frames, while step(340) takes 22
        // and so moves 352 ms.
        for (int done = 0; done < ms; done += 16) clock_.advance(16);
    }

private slots:
    void init()
    {
        // Language and clock are put in place before the state and any view exist, and each test
        // gets a fresh state.
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        motion::setClock(&clock_);
        app_ = std::make_unique<FixtureApp>();
    }

    void cleanup()
    {
        // The window goes first because its host and pages refer to the state. The clock is
        // withdrawn last, when no view is left to use it.
        window_.reset();
        app_.reset();
        motion::setClock(nullptr);
    }

    void routeTable_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<Route::Kind>("kind");
        QTest::addColumn<QString>("sourceId");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("tab");

        const Route::Kind library = Route::Kind::library;
        // The path is split before the id is decoded, so %2F does not cut the id in two: a%2Fb
        // arrives as the single id a/b.
        QTest::newRow("remote album, encoded id") << "/album/@src/a%2Fb" << Route::Kind::remoteAlbum << "src"
                                                  << "a/b"
                                                  << "";
        QTest::newRow("remote artist, parts after the id ignored")
            << "/artist/@src/x/more" << Route::Kind::remoteArtist << "src"
            << "x"
            << "";
        // The three escapes are the UTF-8 bytes of one character, so they have to be decoded
        // together.
        QTest::newRow("remote playlist, CJK id")
            << "/playlist/@src/%E6%AD%8C" << Route::Kind::remotePlaylist << "src" << QStringLiteral("歌") << "";
        QTest::newRow("stored album") << "/album/xyz" << Route::Kind::album << ""
                                      << "xyz"
                                      << "";
        // A plain @ after /album/ marks a remote source. Written as %40 it belongs to the key, so
        // this is a stored album whose key is @k/1.
        QTest::newRow("stored album, encoded key") << "/album/%40k%2F1" << Route::Kind::album << ""
                                                   << "@k/1"
                                                   << "";
        // An album needs a key, while artists and playlists exist only as remote pages, so these
        // three routes fall back to the albums tab.
        QTest::newRow("album without a key") << "/album" << library << ""
                                             << ""
                                             << "albums";
        QTest::newRow("artist without @") << "/artist/123" << library << ""
                                          << ""
                                          << "albums";
        QTest::newRow("playlist without @") << "/playlist/p1" << library << ""
                                            << ""
                                            << "albums";
        // The @ part has a meaning only for albums, artists and playlists. Here it is ignored, and
        // the page takes the current source, not src.
        QTest::newRow("@ route of another kind") << "/home/@src/x" << Route::Kind::home << "fixture"
                                                 << ""
                                                 << "";
        QTest::newRow("library tab") << "/library/songs" << library << ""
                                     << ""
                                     << "songs";
        QTest::newRow("library alone") << "/library" << library << ""
                                       << ""
                                       << "albums";
        QTest::newRow("cover flow tab") << "/coverflow/artists" << Route::Kind::coverflow << ""
                                        << ""
                                        << "artists";
        QTest::newRow("cover flow alone") << "/coverflow" << Route::Kind::coverflow << ""
                                          << ""
                                          << "albums";
        QTest::newRow("settings") << "/settings" << Route::Kind::settings << ""
                                  << ""
                                  << "";
        QTest::newRow("profile") << "/profile" << Route::Kind::profile << ""
                                 << ""
                                 << "";
        QTest::newRow("search") << "/search" << Route::Kind::search << "fixture"
                                << ""
                                << "";
        QTest::newRow("home") << "/home" << Route::Kind::home << "fixture"
                              << ""
                              << "";
        QTest::newRow("discover") << "/discover" << Route::Kind::discover << "fixture"
                                  << ""
                                  << "";
        // Routes the table does not know show the library's albums tab.
        QTest::newRow("kind with a query") << "/search?q=x" << library << ""
                                           << ""
                                           << "albums";
        QTest::newRow("empty route") << "" << library << ""
                                     << ""
                                     << "albums";
        QTest::newRow("root") << "/" << library << ""
                              << ""
                              << "albums";
        QTest::newRow("unknown kind") << "/nowhere/at/all" << library << ""
                                      << ""
                                      << "albums";
        QTest::newRow("no leading slash") << "library/songs" << library << ""
                                          << ""
                                          << "albums";
        // The escape is not hexadecimal. An id that cannot be decoded sends the whole route to the
        // library instead of opening a page with a damaged id.
        QTest::newRow("bad escape in an id") << "/album/@src/%zz" << library << ""
                                             << ""
                                             << "albums";
        QTest::newRow("cut escape in an id") << "/artist/@src/abc%4" << library << ""
                                             << ""
                                             << "albums";
        // E0 opens a three-byte UTF-8 sequence and only two bytes are there. The escapes
        // themselves are well formed, so the decoded bytes have to be checked too.
        QTest::newRow("id that is not UTF-8") << "/playlist/@src/%E0%A4" << library << ""
                                              << ""
                                              << "albums";
        QTest::newRow("bad escape in a key") << "/album/%" << library << ""
                                             << ""
                                             << "albums";
    }

    void routeTable()
    {
        QFETCH(QString, route);
        QFETCH(Route::Kind, kind);
        QFETCH(QString, sourceId);
        QFETCH(QString, item);
        QFETCH(QString, tab);
        // The text is parsed first and then resolved, because the same route can give another page
        // under another source.
        const Route page = PageHost::routeOf(app(), Route::parse(route));
        QCOMPARE(page.kind(), kind);
        QCOMPARE(page.sourceId(), sourceId);
        QCOMPARE(page.id(), item);
        QCOMPARE(page.tab(), tab);
        // Every route gives a page view; none throws.
        std::unique_ptr<QWidget> view(PageHost::_page(app(), route));
        QVERIFY(view);
    }

    void homeAndDiscoverNeedTheirTabs()
    {
        // The local source has neither a home nor a discover page.
        app().setSource(QStringLiteral("local"));
        // Both are valid routes, so the fallback comes from the current source and not from the
        // parsing.
        QCOMPARE(PageHost::routeOf(app(), Route::home()), Route::library(QStringLiteral("albums")));
        QCOMPARE(PageHost::routeOf(app(), Route::discover()), Route::library(QStringLiteral("albums")));
    }

    void homeOfASourceStillLoading()
    {
        // The chosen plug-in is not registered yet while the plug-ins load:
        // the current source reads "local", the home page is the saved one's.
        AppStateTestAccess state(app());
        state.pluginsLoaded = false;
        // Written straight into the state, since no plug-in of this name is registered that could
        // be chosen in the usual way.
        state._sourceId = QStringLiteral("later");
        QCOMPARE(app().sourceId(), QStringLiteral("local"));
        const Route home = PageHost::routeOf(app(), Route::home());
        QCOMPARE(home.kind(), Route::Kind::home);
        QCOMPARE(home.sourceId(), QStringLiteral("later"));
        // Only home looks ahead to the saved source. Search uses the source that can answer now,
        // which is the local one.
        QCOMPARE(PageHost::routeOf(app(), Route::search()).sourceId(), QStringLiteral("local"));
    }

    void switchKey_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("key");
        // The tab is left out of the key, so /library/songs and /library/albums give the same key
        // and share one page. The source after # still separates the libraries of two sources.
        QTest::newRow("library tab") << "/library/songs"
                                     << "/library#s1";
        QTest::newRow("library") << "/library"
                                 << "/library#s1";
        // A text that only looks like the library's is no library route.
        QTest::newRow("library-like prefix") << "/libraryx"
                                             << "/libraryx";
        // Unlike the library's, a cover flow tab stays in the key, so changing it makes a new
        // page.
        QTest::newRow("cover flow") << "/coverflow/albums"
                                    << "/coverflow/albums#s1";
        QTest::newRow("home") << "/home"
                              << "/home#s1";
        QTest::newRow("discover") << "/discover"
                                  << "/discover#s1";
        QTest::newRow("search") << "/search"
                                << "/search#s1";
        QTest::newRow("profile") << "/profile"
                                 << "/profile#s1";
        // Settings do not depend on the source, so nothing is appended and the page survives a
        // change of source.
        QTest::newRow("settings") << "/settings"
                                  << "/settings";
        // The path already names its source, so the current one plays no part in the key.
        QTest::newRow("album") << "/album/@s1/a"
                               << "/album/@s1/a";
        // With the query this is no longer the search route, so the text is its own key, without a
        // source.
        QTest::newRow("search with a query") << "/search?q=x"
                                             << "/search?q=x";
    }

    void switchKey()
    {
        QFETCH(QString, route);
        QFETCH(QString, key);
        QCOMPARE(PageHost::switchKey(Route::parse(route), QStringLiteral("s1")), key);
    }

    void libraryTabsShareOneInstance()
    {
        app().go(QStringLiteral("/library/albums"));
        makeHost();
        auto* page = qobject_cast<LibraryPage*>(host_->currentPage());
        QVERIFY(page);
        QCOMPARE(page->route().tab(), QStringLiteral("albums"));
        // A guarded pointer, which turns null when the old tab's body is deleted; the test waits
        // for that below.
        const QPointer<QWidget> albums = page->body();
        const int made = host_->pagesMade();

        app().replace(QStringLiteral("/library/songs"));
        settle();
        // Both the same pointer and an unchanged count are asked for, so a page that was made and
        // thrown away would be noticed.
        QCOMPARE(host_->currentPage(), page);
        QCOMPARE(host_->pagesMade(), made);
        QCOMPARE(page->route().tab(), QStringLiteral("songs"));
        // The tab's body is swapped, the albums' one is gone (once its
        // picture has taken its place).
        QTRY_VERIFY(albums.isNull());
        QVERIFY(page->body());
        // No switch runs: the library animates its own tabs.
        QCOMPARE(host_->switcher()->switcher().entryCount(), 1);
    }

    void newKeyMakesANewPageAndSlides_data()
    {
        QTest::addColumn<bool>("back");
        QTest::newRow("forward: the new page comes from the right") << false;
        QTest::newRow("back: the new page comes from the left") << true;
    }

    void newKeyMakesANewPageAndSlides()
    {
        QFETCH(bool, back);
        // This builds the history. Going forward leads from the albums to a new /settings entry;
        // in the back case /profile is on top, and going back uncovers the albums.
        app().go(QStringLiteral("/settings"));
        app().go(QStringLiteral("/library/albums"));
        if (back) app().go(QStringLiteral("/profile"));
        makeHost();
        // Guarded because the host deletes the old page after the slide, and the end of the test
        // waits for it to become null.
        QPointer<QWidget> first = host_->currentPage();
        if (back)
            app().back();
        else
            app().go(QStringLiteral("/settings"));
        settle();
        QWidget* second = host_->currentPage();
        QVERIFY(second && second != first);
        // Old and new page are both held while the slide runs.
        QCOMPARE(host_->switcher()->switcher().entryCount(), 2);

        // Six frames in, the slide is under way: both offsets are still nonzero and the new page
        // is partly transparent.
        step(96);
        const QList<motion::KeyedSwitcher::Shown> shown = host_->switcher()->switcher().shown(QSizeF(host_->size()));
        QCOMPARE(shown.size(), 2);
        // Turns the two directions into one set of checks. Forward, x must lie above 0 and at most
        // at 24; going back, the factor -1 asks for the same distance on the left.
        const double sign = back ? -1.0 : 1.0;
        // The new page stands off to its side and comes in; the old one leaves the other way.
        QVERIFY(sign * second->x() > 0);
        QVERIFY(sign * second->x() <= 24);
        QVERIFY(sign * shown.first().look.offset.x() < 0);
        QVERIFY(shown.last().look.opacity > 0 && shown.last().look.opacity < 1);

        // Together with the first step 448 ms have passed, enough for the slide to end and leave a
        // single entry.
        step(340);
        QCOMPARE(host_->switcher()->switcher().entryCount(), 1);
        QCOMPARE(second->pos(), QPoint(0, 0));
        QTRY_VERIFY(!first);
    }

    void sourceChangeRenewsOnlyPagesKeyedBySource_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("renewed");
        // The library's key ends in the source, so fixture giving way to local changes it and the
        // page is renewed. The settings and the remote album keep their keys, and with them their
        // pages.
        QTest::newRow("library") << "/library/albums" << true;
        QTest::newRow("search") << "/search" << true;
        QTest::newRow("settings") << "/settings" << false;
        QTest::newRow("remote album") << "/album/@fixture/al-1" << false;
    }

    void sourceChangeRenewsOnlyPagesKeyedBySource()
    {
        QFETCH(QString, route);
        QFETCH(bool, renewed);
        app().go(route);
        makeHost();
        QWidget* before = host_->currentPage();
        // The current source changes under the same route (as when the saved
        // plug-in registers once the plug-ins have loaded).
        AppStateTestAccess(app())._sourceId = QStringLiteral("local");
        app().notifyListeners(StateArea::sources);
        settle();
        QCOMPARE(app().path(), route);
        QCOMPARE(host_->currentPage() != before, renewed);
    }

    // A refresh that keeps the page and the way it slides (the sources
    // changing as a rescan of the library ends) leaves the page area alone.
    void aRefreshThatKeepsThePageRepaintsNotTheWholePage()
    {
        app().go(QStringLiteral("/settings"));
        makeHost();
        // A window that is not exposed gets no paint events, and the count of 0 at the end would
        // then prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // Counts the paint events whose region covers the whole widget; smaller repaints are let
        // by. It returns false so that the watched widget still handles its events.
        struct WholePaints : QObject {
            int count = 0;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                auto* widget = static_cast<QWidget*>(watched);
                if (event->type() == QEvent::Paint &&
                    static_cast<QPaintEvent*>(event)->region().contains(widget->rect()))
                    ++count;
                return false;
            }
        } paints;
        host_->switcher()->installEventFilter(&paints);
        // Lets the paints that belong to showing the window pass before the count starts again
        // from 0.
        QTest::qWait(50);
        paints.count = 0;
        QWidget* before = host_->currentPage();
        app().notifyListeners(StateArea::sources);
        settle();
        // Repaints are delivered later through the event loop, so the test gives one time to
        // arrive before looking at the count.
        QTest::qWait(50);
        QCOMPARE(host_->currentPage(), before);
        QCOMPARE(paints.count, 0);
        // The filter is a local object, so it is taken off before it goes out of scope.
        host_->switcher()->removeEventFilter(&paints);
    }

    void unknownRoutesShowTheLibrary_data()
    {
        QTest::addColumn<QString>("route");
        // Three ways to miss the table: an id that cannot be decoded, a kind it does not list, and
        // a known kind spoilt by a query.
        QTest::newRow("bad escape") << "/album/@fixture/%zz";
        QTest::newRow("unknown kind") << "/elsewhere";
        QTest::newRow("query") << "/search?q=x";
    }

    void unknownRoutesShowTheLibrary()
    {
        QFETCH(QString, route);
        makeHost();
        // The host already exists here, so the unknown route reaches it as a change of route and
        // not as its first page.
        app().open(route);
        settle();
        auto* page = qobject_cast<LibraryPage*>(host_->currentPage());
        QVERIFY(page);
        QCOMPARE(page->route(), Route::library(QStringLiteral("albums")));
        // The page fills the host.
        step(400);
        // The 25 frames let any slide finish first, since a page still sliding stands off to one
        // side and would not match the host's rectangle.
        QCOMPARE(page->geometry(), host_->rect());
    }
};

QTEST_MAIN(TestPageHost)
#include "tst_page_host.moc"

/*
 * Checks how the app state moves between pages, how the current source decides the tabs and the
 * start page, how routes turn into text and back, and how home layouts and the timed refresh
 * behave. The tests build a state in a temporary home, register fake sources and set the chosen
 * one through internals(), then call a single step and look at the stacks, the preferences and the
 * notifications. navSerial and anyAreaChanged are checked apart, because some steps change one
 * without the other. Methods ending in _data supply the rows for the test of the same name.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "plugin/plugin_language.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "support/app_state_test_access.h"
#include "support/event_recorder.h"
#include "support/fake_clock.h"
#include "support/fake_sources.h"
#include "support/json_text.h"
#include "support/temp_env.h"
#include "support/test_files.h"

using namespace std::chrono_literals;

// Test data columns find their values by meta type; the route tests below use both types as
// columns.
Q_DECLARE_METATYPE(Route)
Q_DECLARE_METATYPE(Route::Kind)

namespace {

// A state without saved preferences starts here, so this is the bottom entry the stack checks
// expect. Tabs whose page the source lacks lead here too.
const QString kLibrary = QStringLiteral("/library/albums");

// The ops are the operations the fake source offers. "home" and "browse" decide which tabs and
// start page there are, "album" and "artist" whether a route to such an item is made.
std::shared_ptr<FakePluginSource> fakePlugin(const QString& id, const QSet<QString>& ops)
{
    return std::make_shared<FakePluginSource>(id, ops);
}

// Keeps the order and the repeats of the reports, so a test sees a page reported twice. value(0)
// gives an empty pair for an event without parameters, which shows up as an empty page and not as
// a read out of range.
QStringList pagesOpened(const EventRecorder& recorder)
{
    QStringList pages;
    for (const auto& event : recorder.events) {
        if (event.name == QLatin1String("page_open")) pages << event.params.value(0).second;
    }
    return pages;
}

}  // namespace

class TestStateNavigation : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and each data row, so they start with the same plug-in
    // language whatever an earlier one set.
    void init() { plugin::setPluginLanguage(QStringLiteral("en")); }

    void backAndForwardMoveBetweenTheStacks()
    {
        TempHome home;
        AppState app;
        QSignalSpy notifications(&app, &AppState::anyAreaChanged);

        app.back();        // a single route: nothing
        app.go(kLibrary);  // the current route: nothing
        QCOMPARE(app.navSerial(), 0);
        QCOMPARE(notifications.size(), 0);

        app.go("/a");
        app.go("/b");
        app.back();
        QVERIFY(app.wentBack());
        app.back();
        QCOMPARE(app.backStack(), QStringList{kLibrary});
        // The next route to go forward to stands at the end: the first back() put /b there, the
        // second /a, so forward() opens /a first.
        QCOMPARE(internals(app)._forwardStack, (QStringList{"/b", "/a"}));
        // Two calls of go() and two of back() count four moves; the two calls that did nothing
        // added none.
        QCOMPARE(app.navSerial(), 4);
        app.forward();
        QCOMPARE(app.path(), QStringLiteral("/a"));
        QVERIFY(!app.wentBack());
        app.forward();
        QCOMPARE(app.path(), QStringLiteral("/b"));
        QVERIFY(internals(app)._forwardStack.isEmpty());
        app.forward();  // nothing left
        // Four moves before and two forward make six. The last forward() had an empty stack and
        // neither counted nor notified.
        QCOMPARE(app.navSerial(), 6);
        QCOMPARE(notifications.size(), 6);
    }

    void goClearsTheForwardStackAndReplaceKeepsIt()
    {
        TempHome home;
        AppState app;
        app.go("/a");
        app.go("/b");
        app.back();
        // Only the top entry is swapped: library, /a becomes library, /c. The way forward to /b
        // stays open, which go() would have cut off.
        app.replace("/c");
        QCOMPARE(app.backStack(), (QStringList{kLibrary, "/c"}));
        QCOMPARE(internals(app)._forwardStack, QStringList{"/b"});
        QVERIFY(!app.wentBack());
        const qint64 serial = app.navSerial();
        // Replacing a route with itself is no move, so the serial stays.
        app.replace("/c");
        QCOMPARE(app.navSerial(), serial);
        app.go("/d");
        QVERIFY(internals(app)._forwardStack.isEmpty());
    }

    void openClosesTheNowPlayingViewEvenOnTheCurrentRoute()
    {
        TempHome home;
        AppState app;
        app.openNowPlaying(NpTab::queue);
        QVERIFY(app.nowPlayingOpen());
        QCOMPARE(app.npTab(), NpTab::queue);
        QSignalSpy notifications(&app, &AppState::anyAreaChanged);
        // go() does nothing on the current route, but open() still has to bring the page into
        // view. It closes the panel and notifies once, while the serial stays at 0 because the
        // route did not change.
        app.open(kLibrary);
        QVERIFY(!app.nowPlayingOpen());
        QCOMPARE(notifications.size(), 1);
        QCOMPARE(app.navSerial(), 0);

        app.openNowPlaying();
        QCOMPARE(app.npTab(), NpTab::queue);  // no tab given: the panel stays
        // The chosen tab outlives the panel: closing it must not reset the tab to a default.
        app.setNpTab(NpTab::comments);
        app.closeNowPlaying();
        QVERIFY(!app.nowPlayingOpen());
        QCOMPARE(app.npTab(), NpTab::comments);
    }

    // Tabs 0 to 3 are home, discover, library and search. "visible" holds the tabs shown,
    // "tabRoutes" where goTab() leads for all four, hidden ones included: a hidden tab falls back
    // to the library. The local source shows no home tab although its fake offers "home".
    void tabsFollowTheCurrentSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QList<int>>("visible");
        QTest::addColumn<QStringList>("tabRoutes");
        QTest::newRow("local") << "local" << QStringList{"home"} << QList<int>{2, 3}
                               << QStringList{kLibrary, kLibrary, kLibrary, "/search"};
        QTest::newRow("plug-in with both pages") << "demo" << QStringList{"home", "browse"} << QList<int>{0, 1, 2, 3}
                                                 << QStringList{"/home", "/discover", kLibrary, "/search"};
        QTest::newRow("plug-in with a home page only") << "demo" << QStringList{"home"} << QList<int>{0, 2, 3}
                                                       << QStringList{"/home", kLibrary, kLibrary, "/search"};
    }
    void tabsFollowTheCurrentSource()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, ops);
        QFETCH(QStringList, tabRoutes);
        TempHome home;
        AppState app;
        internals(app).sources.add(fakePlugin(source, QSet<QString>(ops.begin(), ops.end())));
        internals(app)._sourceId = source;
        internals(app).pluginsLoaded = true;
        QTEST(app.visibleTabs(), "visible");
        for (int tab = 0; tab < 4; ++tab) {
            // Moving away first makes each goTab() prove itself. Without it a tab that did nothing
            // would pass whenever the tab before it led to the same route, as in the local row,
            // where three in a row lead to the library.
            app.go("/elsewhere");
            app.goTab(tab);
            QCOMPARE(app.path(), tabRoutes[tab]);
        }
        // There is no tab 7, so the path stays where tab 3 left it.
        app.goTab(7);
        QCOMPARE(app.path(), QStringLiteral("/search"));
    }

    // While plug-ins load, a saved source that is not registered yet is reported as "local" by
    // sourceId(), but localMode() is false and both plug-in pages count as present. So the tabs do
    // not vanish at start and come back a moment later.
    void aChosenPluginCountsWhileThePluginsLoad()
    {
        TempHome home;
        AppState app;
        internals(app)._sourceId = "demo";  // saved, not registered yet
        QCOMPARE(app.sourceId(), QStringLiteral("local"));
        QVERIFY(!app.localMode());
        QVERIFY(app.hasHome());
        QVERIFY(app.hasDiscover());
        QCOMPARE(app.visibleTabs(), (QList<int>{0, 1, 2, 3}));

        // Once loading is over, a chosen source that is still missing no longer counts, and the
        // state behaves as local.
        internals(app).pluginsLoaded = true;  // it failed to start
        QVERIFY(app.localMode());
        QVERIFY(!app.hasHome());
        QVERIFY(!app.remote());

        // A source that registers late takes over at once, since the saved id was kept. From here
        // on its real operations decide: "browse" gives discover, and home is gone.
        internals(app).sources.add(fakePlugin("demo", {"browse"}));
        QCOMPARE(app.sourceId(), QStringLiteral("demo"));
        QVERIFY(app.remote());
        QVERIFY(!app.hasHome());
        QVERIFY(app.hasDiscover());
    }

    void focusSearchAsksTheFieldForFocus()
    {
        TempHome home;
        AppState app;
        QSignalSpy focus(&app.searchFocus(), &IntNotifier::changed);
        // The second call finds the search page already open and still has to ask for focus. The
        // notifier therefore carries a count, 1 and then 2, so that a repeated request is a change
        // as well.
        app.focusSearch();
        app.focusSearch();
        QCOMPARE(app.path(), QStringLiteral("/search"));
        QCOMPARE(app.searchFocus().value(), 2);
        QCOMPARE(focus.size(), 2);
    }

    void routesEncodeIds_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("expected");
        QTest::newRow("remote artist") << Route::remote(Route::Kind::remoteArtist, "demo", "a 1").text()
                                       << "/artist/@demo/a%201";
        // These are the marks that encodeURIComponent in JavaScript leaves alone as well.
        QTest::newRow("unreserved characters stay")
            << Route::remote(Route::Kind::remotePlaylist, "d", "a-_.!~*'()z").text() << "/playlist/@d/a-_.!~*'()z";
        QTest::newRow("non-ASCII as UTF-8")
            << Route::remote(Route::Kind::remoteAlbum, "d", "中").text() << "/album/@d/%E4%B8%AD";
        // An album key of the form @source/id is split at its first slash. The source is demo and
        // the id x/y, whose own slash has to be escaped so that it does not look like another part
        // of the path.
        QTest::newRow("album key with a slash in its id") << AppState::albumRoute("@demo/x/y") << "/album/@demo/x%2Fy";
        // With no source name between the at sign and the slash this is no source key, so the
        // whole key is escaped as a local album. The escaped at sign keeps it from being read back
        // as a source.
        QTest::newRow("slash right after the at sign") << AppState::albumRoute("@/x") << "/album/%40%2Fx";
        QTest::newRow("at sign without a slash") << AppState::albumRoute("@demo") << "/album/%40demo";
        QTest::newRow("local album key") << AppState::albumRoute("Blue|Ann") << "/album/Blue%7CAnn";
    }
    void routesEncodeIds()
    {
        QFETCH(QString, route);
        QTEST(route, "expected");
    }

    void routesFromOutsideDecodeSafely_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("item");      // kind|source|id, or empty for none
        QTest::addColumn<QString>("albumKey");  // "<none>" for none
        // The path is split before it is decoded, so %2F ends up inside the id a/b. The plain
        // slash in the next row starts a new part, which is dropped.
        QTest::newRow("remote album") << "/album/@src/a%2Fb"
                                      << "album|src|a/b"
                                      << "<none>";
        QTest::newRow("extra parts ignored") << "/playlist/@src/1/more"
                                             << "playlist|src|1"
                                             << "<none>";
        QTest::newRow("raw non-ASCII id") << "/artist/@src/周"
                                          << "artist|src|周"
                                          << "<none>";
        // A plus means a space only in form data, not in a path.
        QTest::newRow("plus stays plus") << "/artist/@src/a+b"
                                         << "artist|src|a+b"
                                         << "<none>";
        // An escape needs two hexadecimal digits. A broken one makes the whole route unknown; no
        // half-decoded id is passed on.
        QTest::newRow("truncated escape") << "/album/@src/bad%2"
                                          << ""
                                          << "<none>";
        QTest::newRow("not hexadecimal") << "/album/@src/%zz"
                                         << ""
                                         << "<none>";
        // The bytes FF and FE never occur in UTF-8. They are refused and not turned into
        // replacement characters, which would name another item.
        QTest::newRow("not UTF-8") << "/artist/@src/%FF%FE"
                                   << ""
                                   << "<none>";
        QTest::newRow("artist without the at form") << "/artist/123"
                                                    << ""
                                                    << "<none>";
        QTest::newRow("local album") << "/album/Blue%7CAnn"
                                     << ""
                                     << "Blue|Ann";
        QTest::newRow("local album, bad escape") << "/album/50%"
                                                 << ""
                                                 << "<none>";
        // Without a slash after the at sign there is no source and id to read, so the text is
        // taken as the key of a local album.
        QTest::newRow("album key that starts with an at sign") << "/album/@x"
                                                               << ""
                                                               << "@x";
        QTest::newRow("album without a key") << "/album"
                                             << ""
                                             << "<none>";
    }
    void routesFromOutsideDecodeSafely()
    {
        QFETCH(QString, route);
        const Route parsed = Route::parse(route);
        const QString itemText = parsed.isRemoteItem()
                                     ? QStringList{parsed.remoteKindName(), parsed.sourceId(), parsed.id()}.join(u'|')
                                     : QString();
        QTEST(itemText, "item");
        // The marker keeps "no local album" apart from an album with an empty key, which would
        // give an empty text.
        QTEST(parsed.kind() == Route::Kind::album ? parsed.id() : QStringLiteral("<none>"), "albumKey");
        // A text the route type does not know is kept as it came.
        if (parsed.kind() == Route::Kind::unknown) QCOMPARE(parsed.text(), route);
    }

    // Every route the program makes reads back as itself.
    void routesReadBackAsMade_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("text");
        QTest::newRow("home") << Route::home() << "/home";
        QTest::newRow("discover") << Route::discover() << "/discover";
        QTest::newRow("search") << Route::search() << "/search";
        QTest::newRow("settings") << Route::settings() << "/settings";
        QTest::newRow("profile") << Route::profile() << "/profile";
        QTest::newRow("library tab") << Route::library("songs") << "/library/songs";
        // Without a tab there is no trailing slash either.
        QTest::newRow("library without a tab") << Route::library({}) << "/library";
        QTest::newRow("cover flow tab") << Route::coverflow("artists") << "/coverflow/artists";
        QTest::newRow("local album") << Route::album("Blue/Ann") << "/album/Blue%2FAnn";
        // Route::album() also takes the key of a source's album. Its text is that of a remote
        // album, so the route has to equal what parse() reads from that text.
        QTest::newRow("source album by key") << Route::album("@demo/x/y") << "/album/@demo/x%2Fy";
        QTest::newRow("source artist") << Route::remote(Route::Kind::remoteArtist, "demo", "a@b c")
                                       << "/artist/@demo/a%40b%20c";
        QTest::newRow("source playlist") << Route::remote(Route::Kind::remotePlaylist, "demo", "中")
                                         << "/playlist/@demo/%E4%B8%AD";
    }
    void routesReadBackAsMade()
    {
        QFETCH(Route, route);
        QTEST(route.text(), "text");
        QCOMPARE(Route::parse(route.text()), route);
    }

    // Kind names from outside (plug-in menu results, search hits) make the
    // typed route of a source's item; another name keeps its text and shows
    // no page of its own.
    void sourceRoutesByKindName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Route::Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("album") << "album" << Route::Kind::remoteAlbum << "/album/@s/a%2Fb";
        QTest::newRow("artist") << "artist" << Route::Kind::remoteArtist << "/artist/@s/a%2Fb";
        QTest::newRow("playlist") << "playlist" << Route::Kind::remotePlaylist << "/playlist/@s/a%2Fb";
        QTest::newRow("another kind") << "show" << Route::Kind::unknown << "/show/@s/a%2Fb";
        // "home" is the name of a real page, but no source item can be opened under it, so it is
        // treated like any unfamiliar kind.
        QTest::newRow("a page without items") << "home" << Route::Kind::unknown << "/home/@s/a%2Fb";
    }
    void sourceRoutesByKindName()
    {
        QFETCH(QString, name);
        QFETCH(Route::Kind, kind);
        const Route made = Route::remoteNamed(name, QStringLiteral("s"), QStringLiteral("a/b"));
        QCOMPARE(made.kind(), kind);
        QTEST(made.text(), "text");
        // For the three item kinds the name is only another way to the same route. An unknown kind
        // has no typed counterpart to compare with.
        if (made.isRemoteItem()) QCOMPARE(made, Route::remote(kind, QStringLiteral("s"), QStringLiteral("a/b")));
    }

    void encodedComponentsDecodeBack()
    {
        // Holds what a component must not leak into a route: separators, a percent sign that would
        // otherwise read as a broken escape, and an emoji that takes two UTF-16 units in a QString
        // and four bytes in UTF-8.
        const QString text = QStringLiteral("a/b c%d+e?f#g&h=i@j中😀");
        QCOMPARE(routes::decodeComponent(routes::encodeComponent(text)), std::optional<QString>(text));
    }

    // The kind of a page is its first path part, so that albums or settings tabs count as one
    // page. The library alone keeps its second part, because its tabs count as pages of their own.
    void pageKinds_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty") << ""
                               << "/";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("library tab") << "/library/albums"
                                     << "/library/albums";
        QTest::newRow("library alone") << "/library"
                                       << "/library";
        QTest::newRow("library with a query") << "/library?x=1"
                                              << "/library";
        QTest::newRow("remote album") << "/album/@demo/a%2Fb"
                                      << "/album";
        QTest::newRow("settings tab") << "/settings/mcp"
                                      << "/settings";
        // The query is cut off before the path is split, so the slash inside it does not count as
        // a separator.
        QTest::newRow("search with a query") << "/search?q=x/y"
                                             << "/search";
        // Empty parts are dropped, which leaves library and songs.
        QTest::newRow("doubled slashes") << "//library//songs"
                                         << "/library/songs";
    }
    void pageKinds()
    {
        QFETCH(QString, route);
        QTEST(AppState::pageKind(route), "kind");
    }

    void pagesAreReportedWhenTheyChange()
    {
        TempHome home;
        EventRecorder recorder;
        AppState app;
        app.go("/album/@demo/1");
        app.go("/album/@demo/2");  // the same kind of page
        app.openNowPlaying(NpTab::queue);
        app.setNpTab(NpTab::lyrics);
        app.setNpTab(NpTab::lyrics);
        app.closeNowPlaying();
        // The second album is the same kind as the first and adds nothing, and neither does
        // choosing the lyrics tab twice. Closing the panel brings the page below back into view,
        // so /album is reported again. The route the state started on is not in the list.
        QCOMPARE(pagesOpened(recorder), (QStringList{"/album", "/now-playing/queue", "/now-playing/lyrics", "/album"}));
        QCOMPARE(recorder.events.first().params.first().first, QStringLiteral("app_page"));
    }

    void routesToAlbumsAndArtistsNeedASourceThatCanOpenThem()
    {
        TempHome home;
        AppState app;
        // One source offers both operations and the other none, while "gone" below is not
        // registered at all. A route needs a registered source with the matching operation and an
        // id that is not empty.
        internals(app).sources.add(fakePlugin("demo", {"album", "artist"}));
        internals(app).sources.add(fakePlugin("flat", {}));
        QCOMPARE(app.artistRouteFor("demo", "a/1"), std::optional<QString>("/artist/@demo/a%2F1"));
        QVERIFY(!app.artistRouteFor("demo", ""));
        QVERIFY(!app.artistRouteFor("flat", "a"));
        QVERIFY(!app.artistRouteFor("gone", "a"));

        Track track;
        track.id = "t";
        track.source = "demo";
        track.album.id = "al 1";
        QCOMPARE(app.albumRouteOf(data::Track::of(track)), std::optional<QString>("/album/@demo/al%201"));
        track.source = "flat";
        QVERIFY(!app.albumRouteOf(data::Track::of(track)));
        // Back to the source that can open albums, so that the empty album id alone is the reason
        // for having no route.
        track.source = "demo";
        track.album.id.clear();
        QVERIFY(!app.albumRouteOf(data::Track::of(track)));
        QVERIFY(!app.albumRouteOf(data::Track{}));
    }

    // Home comes before discover, and the library is the fallback. The local source starts in the
    // library even though its fake offers "home".
    void startPageFollowsTheSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QString>("start");
        QTest::newRow("local") << "local" << QStringList{"home"} << kLibrary;
        QTest::newRow("plug-in with a home page") << "demo" << QStringList{"home", "browse"} << "/home";
        QTest::newRow("plug-in with a browse page") << "demo" << QStringList{"browse"} << "/discover";
        QTest::newRow("plug-in without either") << "demo" << QStringList{"search"} << kLibrary;
        QTest::newRow("chosen plug-in not registered") << "gone" << QStringList{"home"} << kLibrary;
    }
    void startPageFollowsTheSource()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, ops);
        QFETCH(QString, start);
        TempHome home;
        AppState app;
        // For the "gone" row a source with a home page is registered under another name. The start
        // page must not be borrowed from a source that was not chosen.
        internals(app).sources.add(
            fakePlugin(source == "gone" ? "other" : source, QSet<QString>(ops.begin(), ops.end())));
        internals(app)._sourceId = source;
        QCOMPARE(app._startPath(), start);

        QSignalSpy notifications(&app, &AppState::anyAreaChanged);
        // The user has not moved yet, so the single entry is exchanged in place. That is no
        // navigation: neither the serial nor a notification tells of it, and only the preference
        // is stored.
        app._pickStart();
        QCOMPARE(dumped(AppState::_prefs()), QStringLiteral(R"({"start":"%1"})").arg(start));
        QCOMPARE(app.backStack(), QStringList{start});
        QCOMPARE(app.navSerial(), 0);
        QCOMPARE(notifications.size(), 0);
    }

    void pickingTheStartKeepsAPageTheUserOpened()
    {
        TempHome home;
        AppState app;
        internals(app).sources.add(fakePlugin("demo", {"home"}));
        internals(app)._sourceId = "demo";
        app.go("/settings");
        // With a page opened on top, the stack is left as it is, its old bottom entry included.
        // The start page found for the source is stored all the same.
        app._pickStart();
        QCOMPARE(app.backStack(), (QStringList{kLibrary, "/settings"}));
        QCOMPARE(dumped(AppState::_prefs()), QStringLiteral(R"({"start":"/home"})"));
    }

    void resetToStartKeepsTheSettingsPage_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("stack");
        QTest::newRow("settings stays on top") << "/settings/plugins" << QStringList{"/home", "/settings/plugins"};
        QTest::newRow("any other page goes") << "/album/@demo/1" << QStringList{"/home"};
    }
    void resetToStartKeepsTheSettingsPage()
    {
        QFETCH(QString, current);
        TempHome home;
        AppState app;
        internals(app).sources.add(fakePlugin("demo", {"home"}));
        internals(app)._sourceId = "demo";
        // Leaves library, /a and the current page on the stack, /b on the forward stack and
        // wentBack() true, so that the reset has something to undo in each of them.
        app.go("/a");
        app.go(current);
        app.go("/b");
        app.back();
        QSignalSpy notifications(&app, &AppState::anyAreaChanged);
        const qint64 serial = app.navSerial();
        app._resetToStart();
        QTEST(app.backStack(), "stack");
        QVERIFY(internals(app)._forwardStack.isEmpty());
        // The reset counts as one move but does not notify by itself, so a caller that wants the
        // change seen has to announce it.
        QCOMPARE(app.navSerial(), serial + 1);
        QVERIFY(!app.wentBack());
        QCOMPARE(notifications.size(), 0);
    }

    void missingTabsAreLeft()
    {
        TempHome home;
        AppState app;
        auto demo = fakePlugin("demo", {"home"});
        internals(app).sources.add(demo);
        internals(app)._sourceId = "demo";
        internals(app).pluginsLoaded = true;
        app.go("/home");
        app._leaveMissingTabs();
        QCOMPARE(app.path(), QStringLiteral("/home"));
        // The source has no "browse", so this tab does not exist for it. Only the top entry is
        // replaced by the library; the entries below stay, even though the library is then on the
        // stack twice.
        app.go("/discover");
        app._leaveMissingTabs();
        QCOMPARE(app.backStack(), (QStringList{kLibrary, "/home", kLibrary}));

        app.go("/home");
        // The route stays the same while the source changes under it: the local source has no home
        // page, so the same call now leaves it.
        internals(app)._sourceId = "local";
        app._leaveMissingTabs();
        QCOMPARE(app.path(), kLibrary);
    }

    void setLangStoresKnownCodes()
    {
        TempHome home;
        AppState app;
        QSignalSpy notifications(&app, &AppState::anyAreaChanged);
        app.setLang("de");
        QCOMPARE(app.lang(), QStringLiteral("de"));
        QCOMPARE(dumped(AppState::_prefs()), QStringLiteral(R"({"lang":"de"})"));
        QCOMPARE(notifications.size(), 1);
        // Choosing the language already in use does not notify again.
        app.setLang("de");
        QCOMPARE(notifications.size(), 1);
        app.setLang("zh_Hant");
        QCOMPARE(app.lang(), QStringLiteral("zh_Hant"));
        // An unknown code is not stored as given but becomes "system". This is the third change
        // after de and zh_Hant, hence three notifications.
        app.setLang("klingon");
        QCOMPARE(app.lang(), QStringLiteral("system"));
        QCOMPARE(dumped(AppState::_prefs()), QStringLiteral(R"({"lang":"system"})"));
        QCOMPARE(notifications.size(), 3);
    }

    void homeLayoutsDefaultAndAreRemembered()
    {
        TempHome home;
        AppState app;
        QCOMPARE(app.homeLayout("demo/discover"), (QStringList{"shelf:14", "songs:12"}));
        QCOMPARE(app.homeLayout("demo/home"), (QStringList{"modes:5", "shelf:10", "songs:12"}));
        // homeLayout() fills in a default that depends on the kind of page, while
        // savedHomeLayout() stays empty until something was remembered.
        QVERIFY(!app.savedHomeLayout("demo/home"));

        QSignalSpy notifications(&app, &AppState::anyAreaChanged);
        app.rememberHomeLayout("demo/home", {"shelf:4"});
        app.rememberHomeLayout("demo/discover", {});
        QCOMPARE(app.homeLayout("demo/home"), QStringList{"shelf:4"});
        // A remembered empty layout is a value of its own and must not be mistaken for "nothing
        // saved".
        QCOMPARE(app.savedHomeLayout("demo/discover"), std::optional<QStringList>(QStringList()));
        QVERIFY(home.prefsWritten());
        QCOMPARE(fileBytes(AppState::_prefsPath()),
                 QByteArray(R"({"homeLayout":{"demo/home":["shelf:4"],"demo/discover":[]}})"));
        QCOMPARE(notifications.size(), 0);

        // With the file gone, any write would create it again, which makes a needless one visible.
        QFile::remove(AppState::_prefsPath());
        app.rememberHomeLayout("demo/home", {"shelf:4"});  // unchanged: nothing written
        QVERIFY(home.prefsWritten());
        QVERIFY(!QFile::exists(AppState::_prefsPath()));

        app.rememberHomeLayout("demo/home", {"songs:3"});
        // A second state sees the latest layout, and the empty one for discover has to come back
        // empty and not as the default.
        AppState reread;
        QCOMPARE(reread.homeLayout("demo/home"), QStringList{"songs:3"});
        QCOMPARE(reread.homeLayout("demo/discover"), QStringList());
        reread.dispose();
    }

    void homeLayoutKeysKeepTheirOrder()
    {
        TempHome home;
        // The keys are out of alphabetical order on purpose and have to be in place before the
        // state is built. A changed key keeps its position and a new one goes to the end: z, a, m.
        writeBytes(AppState::_prefsPath(), R"({"homeLayout":{"z/home":["songs:1"],"a/home":["songs:2"]}})");
        AppState app;
        app.rememberHomeLayout("m/home", {"shelf:3"});
        app.rememberHomeLayout("a/home", {"shelf:4"});
        QVERIFY(home.prefsWritten());
        QCOMPARE(fileBytes(AppState::_prefsPath()),
                 QByteArray(R"({"homeLayout":{"z/home":["songs:1"],"a/home":["shelf:4"],"m/home":["shelf:3"]}})"));
        app.dispose();
    }

    void refreshIsScheduled()
    {
        TempHome home;
        AppState app;
        QVERIFY(!internals(app)._refreshTimer.isActive());
        app._scheduleRefresh();
        QVERIFY(internals(app)._refreshTimer.isActive());
        // The timer fires once per start, so each run has to schedule the next one or the refresh
        // would end.
        QVERIFY(internals(app)._refreshTimer.isSingleShot());
        QCOMPARE(internals(app)._refreshTimer.intervalAsDuration(), 2000ms);
        // Scheduling again while the timer is running replaces the delay and does not add a second
        // run.
        app._scheduleRefresh(AppState::kRefreshAfterPluginLoad);
        QCOMPARE(internals(app)._refreshTimer.intervalAsDuration(), 1000ms);
        app._scheduleRefresh(AppState::kRefreshNow);
        QCOMPARE(internals(app)._refreshTimer.intervalAsDuration(), 0ms);

        app._refreshIdle();  // the local source: nothing to revalidate, the next run in 300 s
        QVERIFY(internals(app)._refreshTimer.isActive());
        QCOMPARE(internals(app)._refreshTimer.intervalAsDuration(), 300000ms);
        app.dispose();
        QVERIFY(!internals(app)._refreshTimer.isActive());
    }

    void refreshRevalidatesTheCurrentPluginsPages()
    {
        TempHome home;
        // The age of stored pages follows this clock, while the runs come from a real timer every
        // 20 ms. The test can so let hours pass without waiting for them.
        FakeClock clock(QDateTime::currentDateTimeUtc());
        AppStateOptions options;
        options.clock = clock.fn();
        options.refreshInterval = 20ms;
        AppState app(options);
        auto demo = fakePlugin("demo", {"home", "browse"});
        demo->answers["home"] = Json::parse(R"({"title":"Home"})");
        demo->answers["browse"] = Json::parse(R"({"title":"Browse"})");
        internals(app).sources.add(demo);
        internals(app).sources.add(std::make_shared<FakeSource>("local"));
        internals(app)._sourceId = "demo";
        QSignalSpy notifications(&app, &AppState::anyAreaChanged);
        // A run's fetches start a turn of the event loop after it, long
        // before the next run: counting runs tells that a run went by.
        QSignalSpy runs(&internals(app)._refreshTimer, &QTimer::timeout);
        // Counts from the runs seen at the time of the call and gives false if the further ones do
        // not come before the wait times out.
        const auto waitForRuns = [&runs](qsizetype more) {
            const qsizetype until = runs.size() + more;
            return QTest::qWaitFor([&] { return runs.size() >= until; });
        };

        app._scheduleRefresh(AppState::kRefreshNow);
        QTRY_COMPARE(demo->rawCalls.size(), 2);
        QCOMPARE(demo->calls, (QStringList{"home ", "browse "}));
        QCOMPARE(dumped(demo->rawCalls[1].params), QStringLiteral(R"({"page":""})"));
        // The stored pages notify through the store watch a turn after they
        // are stored: wait for that last effect before looking at the pages.
        QTRY_VERIFY(notifications.size() >= 1);
        QTRY_VERIFY(app.peekData(DataReq<>::home("demo")).has_value());
        QTRY_VERIFY(app.peekData(DataReq<>::browse("demo", QString())).has_value());

        // Runs keep coming, but fresh pages are not fetched.
        QVERIFY(waitForRuns(3));
        QCOMPARE(demo->rawCalls.size(), 2);

        clock.advance(301s);  // the home page is stale, the browse page not yet
        QTRY_COMPARE(demo->rawCalls.size(), 3);
        QCOMPARE(demo->calls.last(), QStringLiteral("home "));
        // The browse page is now 601 s old and the home page, fetched again at 301 s, is 300 s
        // old. Both are stale, which makes 3 + 2 = 5 fetches.
        clock.advance(300s);
        QTRY_COMPARE(demo->rawCalls.size(), 5);

        // After a switch to the local source nothing is fetched any more.
        internals(app)._sourceId = "local";
        // A day later both stored pages are long stale, so only the switch of source can explain
        // that nothing is fetched. The runs themselves go on.
        clock.advance(24h);
        QVERIFY(waitForRuns(3));
        QCOMPARE(demo->rawCalls.size(), 5);
        QVERIFY(internals(app)._refreshTimer.isActive());
    }
};

QTEST_MAIN(TestStateNavigation)
#include "tst_navigation.moc"

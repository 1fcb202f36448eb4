// A person who has a music folder and a music server's plug-in opens every
// kind of page by every path the window offers, first over the local library,
// then over the plug-in: the rail, the library's tabs and its album shelf,
// the songs' rows and their menus, the artist bubbles, search results, the
// latest release card of an artist page, the now-playing queue's rows, the mini
// player's menu, back and forward, and an assistant's navigate_to over MCP.
// After every step the page shows its data within a bounded wait (no
// placeholder, no missing-source notice, every data view showing its value,
// and text in the window's pixels where the page stands), and its picture is
// kept. The first visit of a page matters most: a local source answers at
// once, which a data view must show on its first build.
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "core/files.h"
#include "journeys/journey_input.h"
#include "journeys/journey_library.h"
#include "journeys/journey_mcp.h"
#include "journeys/journey_music.h"
#include "journeys/journey_plugin_server.h"
#include "journeys/journey_plugin_steps.h"
#include "journeys/journey_shots.h"
#include "journeys/journey_source_switcher.h"
#include "journeys/journey_window.h"
#include "l10n/l10n.h"
#include "pages/album/album_page.h"
#include "pages/album/artist_line.h"
#include "pages/artist/artist_page.h"
#include "pages/artist/latest_card.h"
#include "pages/common/loaded_view.h"
#include "pages/library/album_shelf.h"
#include "pages/library/albums_body.h"
#include "pages/library/artist_cloud.h"
#include "pages/library/artists_body.h"
#include "pages/library/library_header.h"
#include "pages/library/library_page.h"
#include "pages/library/shelf_item.h"
#include "pages/library/songs_body.h"
#include "pages/now_playing/now_playing_page.h"
#include "pages/now_playing/np_list.h"
#include "pages/now_playing/top_bar.h"
#include "pages/remote/missing_source.h"
#include "pages/remote/remote_album_page.h"
#include "pages/remote/remote_artist_page.h"
#include "pages/remote/remote_playlist_page.h"
#include "pages/search/result_cards.h"
#include "pages/search/search_page.h"
#include "pages/search/search_results.h"
#include "pages/skeletons/home_skeleton.h"
#include "pages/skeletons/page_skeletons.h"
#include "pages/source/remote_home_page.h"
#include "pages/source/source_card.h"
#include "shell/now_playing_host.h"
#include "shell/rail.h"
#include "shell/shell.h"
#include "state/routes.h"
#include "support/mcp_fixture.h"
#include "support/menu_pick.h"
#include "support/plugin_fixture.h"
#include "ui/cover_pill.h"
#include "ui/line_tabs.h"
#include "ui/mini_player.h"
#include "ui/now_seg.h"
#include "ui/painted_list.h"

using journey::findShown;

namespace {

constexpr int kCrawlWaitMs = 30000;
const QString kCrawlToken = QStringLiteral("crawl-token");

template <typename T>
T* crawlShown(QWidget* window)
{
    return findShown<T>(window, [](auto*) { return true; });
}

template <typename T>
bool anyShown(QWidget* page)
{
    for (T* widget : page->findChildren<T*>())
        if (widget->isVisible()) return true;
    return false;
}

// What the page's state says: no placeholder and no missing-source notice
// shows, and every data view on it shows its value.
bool stateShowsData(QWidget* page)
{
    if (!page || !page->isVisible()) return false;
    if (anyShown<PageSkeleton>(page) || anyShown<home_skeleton::HomeSkeleton>(page) ||
        anyShown<remote::MissingSource>(page))
        return false;
    for (LoadedView* view : page->findChildren<LoadedView*>())
        if (view->isVisible() && view->display() != LoadedView::Display::data) return false;
    if (auto* album = qobject_cast<album::AlbumPage*>(page); album && !album->album()) return false;
    for (album::AlbumPage* album : page->findChildren<album::AlbumPage*>())
        if (album->isVisible() && !album->album()) return false;
    return true;
}

// What the window's pixels say: where the page stands there is text (the
// placeholders are drawn in dark greys only).
bool pixelsShowText(QWidget* window, QWidget* page)
{
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = shot.devicePixelRatio();
    const QRect area(page->mapTo(window, QPoint(0, 0)) * ratio, page->size() * ratio);
    const QRect inside = area.intersected(shot.rect());
    int bright = 0;
    for (int y = inside.top(); y <= inside.bottom(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); x += 2) {
            const QRgb pixel = line[x];
            if (qRed(pixel) > 215 && qGreen(pixel) > 215 && qBlue(pixel) > 215) ++bright;
        }
    }
    return bright >= 60;
}

// The MCP server on, on a free port and with a known token, as the person
// set it up in an earlier run.
quint16 writeCrawlMcpSettings(const QString& supportDir)
{
    const quint16 port = freeLoopbackPort();
    files::makeFolder(supportDir);
    const Json prefs = {{"mcp", {{"enabled", true}, {"port", port}, {"token", json::toStd(kCrawlToken)}}}};
    const QString file = supportDir + QStringLiteral("/prefs.json");
    files::writeWhole(file, QByteArray::fromStdString(json::dump(prefs)));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return port;
}

// The fixture plug-in, installed already and pointed at the test's server.
void installCrawlShoreline(const QString& server)
{
    const QString folder = copyFixturePlugin(QStringLiteral("shoreline"), AppState::pluginsDir());
    Json manifest = json::parse(files::readAll(folder + QStringLiteral("/plugin.json")));
    manifest["settings"][0]["default"] = json::toStd(server);
    files::writeWhole(folder + QStringLiteral("/plugin.json"), QByteArray::fromStdString(json::dump(manifest)));
}

class Crawl {
public:
    Crawl(journey::JourneyWindow& run, journey::JourneyShots& shots) : run_(run), shots_(shots) {}

    // Waits until the page shown is a T that shows its data and `more`
    // holds, then keeps its picture.
    template <typename T, typename More>
    T* expect(const QString& step, More more)
    {
        T* page = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                page = run_.page<T>();
                return page && stateShowsData(page) && more(page) && pixelsShowText(run_.window(), page);
            },
            kCrawlWaitMs);
        if (!shown) {
            qWarning().noquote() << "crawl step" << step << "on" << run_.app().path() << "did not show its data";
            shots_.take(step + QStringLiteral("-failed"));
            return nullptr;
        }
        return shots_.take(step).isEmpty() ? nullptr : page;
    }

    template <typename T>
    T* expect(const QString& step)
    {
        return expect<T>(step, [](T*) { return true; });
    }

private:
    journey::JourneyWindow& run_;
    journey::JourneyShots& shots_;
};

// Opens the menu of a painted list's row with a right click and picks the entry.
bool chooseFromRowMenu(PaintedList* list, int row, const QString& label)
{
    if (!list || row < 0) return false;
    const QPoint at = list->rowRect(row).center().toPoint();
    if (!list->viewport()->rect().contains(at)) return false;
    if (!journey::secondaryClickOn(list->viewport(), at)) return false;
    if (!QTest::qWaitFor([&] { return openMenuLabels().contains(label); }, kCrawlWaitMs)) return false;
    return chooseMenuEntry(label);
}

QString routeOfShown(journey::JourneyWindow& run) { return run.app().path(); }

}  // namespace

class TestCrawl : public QObject {
    Q_OBJECT

private slots:
    void everyPathOpensItsPageLoaded()
    {
        journey::ShorelineServer server;
        journey::JourneyWindow run;
        QVERIFY(journey::writeJourneyMusic(run.home().path() + QStringLiteral("/home/Music")));
        installCrawlShoreline(server.url());
        const quint16 port = writeCrawlMcpSettings(run.home().supportDir());
        QVERIFY(run.open());
        AppState& app = run.app();
        QWidget* window = run.window();
        journey::JourneyShots shots(QStringLiteral("crawl"), window);
        Crawl crawl(run, shots);
        const AppLocalizations& l = l10n::L();

        // ---- The local library: the albums shelf from the rail.
        QTRY_VERIFY_WITH_TIMEOUT(run.page<LibraryPage>() && app.localAlbums().size() == 2 && !app.scanning(),
                                 kCrawlWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(app.plugins().size() >= 1, kCrawlWaitMs);
        QCOMPARE(app.sourceId(), QStringLiteral("local"));
        QVERIFY(journey::clickRail(window, QStringLiteral("library")));
        library::AlbumsBody* albums = nullptr;
        QVERIFY(crawl.expect<LibraryPage>(QStringLiteral("local-library-albums"), [&](LibraryPage* page) {
            albums = qobject_cast<library::AlbumsBody*>(page->body());
            return albums && albums->settled() && albums->shelf()->itemAt(albums->currentIndex());
        }));

        // The shelf's front album opens the album page.
        QVERIFY(journey::clickOn(albums->shelf()->itemAt(albums->currentIndex())));
        album::AlbumPage* shelfAlbum = crawl.expect<album::AlbumPage>(QStringLiteral("local-album-from-shelf"));
        QVERIFY(shelfAlbum);
        const QString shelfRoute = routeOfShown(run);

        // ---- An artist bubble of the artists tab: the artist's page on its first visit.
        QVERIFY(journey::clickRail(window, QStringLiteral("library")));
        QTRY_VERIFY_WITH_TIMEOUT(run.page<LibraryPage>(), kCrawlWaitMs);
        QVERIFY(journey::openLibraryTab(run, 3));
        library::ArtistsBody* artists = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((artists = crawlShown<library::ArtistsBody>(window)) && artists->cloud() &&
                                     artists->cloud()->artists()->size() == 2 && !artists->cloud()->fading(),
                                 kCrawlWaitMs);
        library::ArtistCloud* cloud = artists->cloud();
        int mira = -1;
        for (qsizetype p = 0; p < cloud->cloud()->placements.size(); ++p)
            if ((*cloud->artists())[cloud->cloud()->placements[p].artist].name == QLatin1String("Mira Holm"))
                mira = int(p);
        QVERIFY(mira >= 0);
        QVERIFY(journey::clickOn(cloud->viewport(), cloud->circleRect(mira).center().toPoint()));
        RemoteArtistPage* artistPage = crawl.expect<RemoteArtistPage>(QStringLiteral("local-artist-from-bubble"));
        QVERIFY(artistPage);
        QCOMPARE(artistPage->source(), QStringLiteral("local"));
        const QString artistRoute = routeOfShown(run);

        // ---- The latest release's card on the artist page: the source form of the album route.
        artist::LatestCard* latest = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(latest = crawlShown<artist::LatestCard>(window), kCrawlWaitMs);
        QVERIFY(journey::clickOn(latest, QPoint(40, 40)));
        QVERIFY(crawl.expect<RemoteAlbumPage>(QStringLiteral("local-album-from-artist-card"),
                                              [](RemoteAlbumPage* page) { return page->source() == "local"; }));
        const QString cardAlbumRoute = routeOfShown(run);

        // ---- Back and forward.
        journey::pressKey(window, Qt::Key_BracketLeft, Qt::ControlModifier);
        QVERIFY(crawl.expect<RemoteArtistPage>(QStringLiteral("back-to-the-artist"),
                                               [&](RemoteArtistPage*) { return app.path() == artistRoute; }));
        journey::pressKey(window, Qt::Key_BracketRight, Qt::ControlModifier);
        QVERIFY(crawl.expect<RemoteAlbumPage>(QStringLiteral("forward-to-the-album"),
                                              [&](RemoteAlbumPage*) { return app.path() == cardAlbumRoute; }));

        // ---- The songs tab: a row's menu leads to the other album and to its artist.
        QVERIFY(journey::clickRail(window, QStringLiteral("library")));
        QTRY_VERIFY_WITH_TIMEOUT(run.page<LibraryPage>(), kCrawlWaitMs);
        QVERIFY(journey::openLibraryTab(run, 0));
        library::SongsBody* songs = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((songs = crawlShown<library::SongsBody>(window)) && songs->list() &&
                                     songs->model().tracks && songs->model().tracks->size() == 5,
                                 kCrawlWaitMs);
        int summer = -1;
        for (int i = 0; i < int(songs->model().tracks->size()); ++i)
            if (songs->model().sortedAt(i).track->album.name != QLatin1String("Harbour Lights")) summer = i;
        QVERIFY(summer >= 0);
        QVERIFY(chooseFromRowMenu(songs->list(), songs->entryOfTrack(summer), l.npViewAlbum()));
        QVERIFY(crawl.expect<RemoteAlbumPage>(QStringLiteral("local-album-from-song-menu"), [&](RemoteAlbumPage*) {
            return app.path() != cardAlbumRoute && app.path() != shelfRoute;
        }));
        QVERIFY(journey::clickRail(window, QStringLiteral("library")));
        QTRY_VERIFY_WITH_TIMEOUT(run.page<LibraryPage>(), kCrawlWaitMs);
        QVERIFY(journey::openLibraryTab(run, 0));
        QTRY_VERIFY_WITH_TIMEOUT((songs = crawlShown<library::SongsBody>(window)) && songs->list(), kCrawlWaitMs);
        QVERIFY(chooseFromRowMenu(songs->list(), songs->entryOfTrack(summer), l.npViewArtist()));
        QVERIFY(crawl.expect<RemoteArtistPage>(QStringLiteral("local-artist-from-song-menu"),
                                               [&](RemoteArtistPage*) { return app.path() != artistRoute; }));

        // ---- Search results: an album card and an artist row.
        QVERIFY(journey::clickRail(window, QStringLiteral("search")));
        RemoteSearchPage* search = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((search = run.page<RemoteSearchPage>()) && search->editor(), kCrawlWaitMs);
        QVERIFY(journey::clickOn(search->editor()));
        QTRY_VERIFY_WITH_TIMEOUT(search->editor()->hasFocus(), kCrawlWaitMs);
        journey::typeText(search->editor(), QStringLiteral("Harbour"));
        search_results::AlbumCard* albumCard = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(search->results() && search->results()->loaded() &&
                                     (albumCard = crawlShown<search_results::AlbumCard>(window)),
                                 kCrawlWaitMs);
        QVERIFY(crawl.expect<RemoteSearchPage>(QStringLiteral("local-search")));
        QVERIFY(journey::clickOn(albumCard));
        QVERIFY(crawl.expect<RemoteAlbumPage>(QStringLiteral("local-album-from-search")));
        // Back on the search page, another search finds the artist.
        journey::pressKey(window, Qt::Key_BracketLeft, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT((search = run.page<RemoteSearchPage>()) && search->editor(), kCrawlWaitMs);
        QVERIFY(journey::clickOn(search->editor()));
        QTRY_VERIFY_WITH_TIMEOUT(search->editor()->hasFocus(), kCrawlWaitMs);
        search->editor()->selectAll();
        journey::typeText(search->editor(), QStringLiteral("Mira"));
        search_results::ArtistRow* artistRow = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (search = run.page<RemoteSearchPage>()) && (artistRow = crawlShown<search_results::ArtistRow>(window)),
            kCrawlWaitMs);
        QVERIFY(journey::clickOn(artistRow));
        QVERIFY(crawl.expect<RemoteArtistPage>(QStringLiteral("local-artist-from-search")));

        // ---- Playing: the mini player's menu, and the now-playing queue's rows.
        QVERIFY(journey::clickRail(window, QStringLiteral("library")));
        QTRY_VERIFY_WITH_TIMEOUT(run.page<LibraryPage>(), kCrawlWaitMs);
        QVERIFY(journey::openLibraryTab(run, 0));
        QTRY_VERIFY_WITH_TIMEOUT((songs = crawlShown<library::SongsBody>(window)) && songs->list(), kCrawlWaitMs);
        QVERIFY(journey::doubleClickRow(songs->list(), songs->entryOfTrack(0)));
        QTRY_VERIFY_WITH_TIMEOUT(app.playing() && app.queue().size() == 5, kCrawlWaitMs);
        MiniPlayer* bar = run.shell()->miniPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(bar->nowSeg()->isVisible() && bar->nowSeg()->name() == app.track().name, kCrawlWaitMs);
        QVERIFY(journey::secondaryClickOn(bar->nowSeg()));
        QTRY_VERIFY_WITH_TIMEOUT(openMenuLabels().contains(l.npViewAlbum()), kCrawlWaitMs);
        QVERIFY(chooseMenuEntry(l.npViewAlbum()));
        QVERIFY(crawl.expect<RemoteAlbumPage>(QStringLiteral("album-from-the-mini-player")));
        QVERIFY(journey::secondaryClickOn(bar->nowSeg()));
        QTRY_VERIFY_WITH_TIMEOUT(openMenuLabels().contains(l.npViewArtist()), kCrawlWaitMs);
        QVERIFY(chooseMenuEntry(l.npViewArtist()));
        QVERIFY(crawl.expect<RemoteArtistPage>(QStringLiteral("artist-from-the-mini-player")));

        QVERIFY(journey::clickOn(bar->nowSeg(), bar->nowSeg()->coverRect().center().toPoint()));
        NowPlayingHost* host = run.shell()->nowPlaying();
        QTRY_VERIFY_WITH_TIMEOUT(app.nowPlayingOpen() && host->value() == 1.0 && host->direction() == 0, kCrawlWaitMs);
        auto* now = qobject_cast<now_playing::NowPlayingPage*>(host->page());
        QVERIFY(now);
        QTRY_VERIFY_WITH_TIMEOUT(now->topBar()->pill(NpTab::queue), kCrawlWaitMs);
        QVERIFY(journey::clickOn(now->topBar()->pill(NpTab::queue)));
        now_playing::NpList* queue = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((queue = findShown<now_playing::NpList>(
                                      now, [](now_playing::NpList* list) { return list->items().size() == 4; })) &&
                                     queue->list() && now->paneKey() == QLatin1String("queue"),
                                 kCrawlWaitMs);
        QVERIFY(!shots.take(QStringLiteral("now-playing-queue")).isEmpty());
        QVERIFY(chooseFromRowMenu(queue->list(), queue->items().size() - 1, l.npViewAlbum()));
        QTRY_VERIFY_WITH_TIMEOUT(!app.nowPlayingOpen() && host->value() == 0.0, kCrawlWaitMs);
        QVERIFY(crawl.expect<RemoteAlbumPage>(QStringLiteral("album-from-a-queue-row")));

        // ---- An assistant over MCP.
        journey::McpHttpClient assistant(port, kCrawlToken);
        QVERIFY2(assistant.initialize(), qPrintable(assistant.lastError()));
        QVERIFY(assistant.callTool(QStringLiteral("navigate_to"), Json{{"route", json::toStd(artistRoute)}}));
        QVERIFY(crawl.expect<RemoteArtistPage>(QStringLiteral("local-artist-from-mcp"),
                                               [&](RemoteArtistPage*) { return app.path() == artistRoute; }));
        QVERIFY(assistant.callTool(QStringLiteral("navigate_to"), Json{{"route", json::toStd(shelfRoute)}}));
        QVERIFY(crawl.expect<album::AlbumPage>(QStringLiteral("local-album-from-mcp"),
                                               [&](album::AlbumPage*) { return app.path() == shelfRoute; }));

        // ---- The music server's plug-in, chosen in the source switcher: its home page.
        auto* rail = crawlShown<Rail>(window);
        QVERIFY(rail);
        QVERIFY(journey::chooseSourceInSwitcher(rail, QStringLiteral("shoreline"), kCrawlWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(app.sourceId(), QStringLiteral("shoreline"), kCrawlWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(journey::clickRail(window, QStringLiteral("home")), kCrawlWaitMs);
        QVERIFY(crawl.expect<RemoteHomePage>(QStringLiteral("plugin-home")));

        // Its shelf's album card, then the album's artist line.
        remote::Card* shelfCard = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(shelfCard = findShown<remote::Card>(
                                     window, [](remote::Card* card) { return card->title() == "Salt Flats"; }),
                                 kCrawlWaitMs);
        QVERIFY(journey::clickOn(shelfCard));
        QVERIFY(crawl.expect<RemoteAlbumPage>(QStringLiteral("plugin-album-from-home"),
                                              [](RemoteAlbumPage* page) { return page->id() == "al-1"; }));
        auto* albumView = crawlShown<album::AlbumPage>(window);
        QVERIFY(albumView && albumView->artistLine());
        QVERIFY(journey::clickOn(albumView->artistLine()));
        RemoteArtistPage* pluginArtist =
            crawl.expect<RemoteArtistPage>(QStringLiteral("plugin-artist-from-the-album"),
                                           [](RemoteArtistPage* page) { return page->id() == "ar-1"; });
        QVERIFY(pluginArtist);

        // The artist page's card of the newest album, the other one.
        QTRY_VERIFY_WITH_TIMEOUT(latest = crawlShown<artist::LatestCard>(window), kCrawlWaitMs);
        QVERIFY(journey::clickOn(latest, QPoint(40, 40)));
        QVERIFY(crawl.expect<RemoteAlbumPage>(QStringLiteral("plugin-album-from-artist-card"),
                                              [](RemoteAlbumPage* page) { return page->id() == "al-2"; }));

        // Back and forward, and the assistant's route to a playlist.
        journey::pressKey(window, Qt::Key_BracketLeft, Qt::ControlModifier);
        QVERIFY(crawl.expect<RemoteArtistPage>(QStringLiteral("plugin-back-to-the-artist")));
        journey::pressKey(window, Qt::Key_BracketRight, Qt::ControlModifier);
        QVERIFY(crawl.expect<RemoteAlbumPage>(QStringLiteral("plugin-forward-to-the-album")));
        const QString playlistRoute = Route::remote(Route::Kind::remotePlaylist, "shoreline", "pl-1").text();
        QVERIFY(assistant.callTool(QStringLiteral("navigate_to"), Json{{"route", json::toStd(playlistRoute)}}));
        QVERIFY(crawl.expect<RemotePlaylistPage>(QStringLiteral("plugin-playlist-from-mcp")));

        QCOMPARE(run.logErrors(), QStringList());
        QVERIFY(run.closeAndWait());
    }
};

QTEST_MAIN(TestCrawl)
#include "tst_crawl.moc"

// A person who already has a library and a music server plug-in goes round
// the pages the other journeys leave out: the library's songs and artists
// tabs, the cover flow, the settings' shortcuts and about tabs, the plug-in's
// discover page, its playlists in the library and a playlist's page, and the
// now-playing view's queue, similar and comments tabs, and, once signed in,
// the account's profile page. Every page is reached through the rail, tabs,
// cards and buttons (the profile page, which no control leads to, through an
// assistant over MCP), and pictured once its data shows.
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
#include "pages/comments/comment_row.h"
#include "pages/comments/comments_list.h"
#include "pages/comments/comments_panel.h"
#include "pages/common/loaded.h"
#include "pages/coverflow/coverflow_page.h"
#include "pages/library/artist_cloud.h"
#include "pages/library/artists_body.h"
#include "pages/library/library_header.h"
#include "pages/library/library_page.h"
#include "pages/library/playlist_card.h"
#include "pages/library/playlists_body.h"
#include "pages/library/songs_body.h"
#include "pages/now_playing/bottom_bar.h"
#include "pages/now_playing/cover_seg.h"
#include "pages/now_playing/now_playing_page.h"
#include "pages/now_playing/np_list.h"
#include "pages/now_playing/top_bar.h"
#include "pages/now_playing/track_info.h"
#include "pages/playlist/playlist_page.h"
#include "pages/playlist/playlist_panel.h"
#include "pages/playlist/playlist_table.h"
#include "pages/plugins/plugin_card.h"
#include "pages/profile/profile_page.h"
#include "pages/remote/remote_playlist_page.h"
#include "pages/settings/about_tab.h"
#include "pages/settings/mcp_tab.h"
#include "pages/settings/settings_controls.h"
#include "pages/settings/settings_page.h"
#include "pages/settings/shortcuts_tab.h"
#include "pages/sign_in/sign_in_prompt_layer.h"
#include "pages/source/remote_home_page.h"
#include "shell/now_playing_host.h"
#include "shell/rail.h"
#include "shell/shell.h"
#include "support/mcp_fixture.h"
#include "support/plugin_fixture.h"
#include "ui/buttons.h"
#include "ui/cover_pill.h"
#include "ui/input_box.h"
#include "ui/line_tabs.h"
#include "ui/mini_player.h"
#include "ui/mini_segments.h"
#include "ui/now_seg.h"
#include "ui/painted_list.h"
#include "ui/toggle.h"

using journey::findShown;

namespace {

// Upper limit for one polled wait, in milliseconds. The QTRY macros stop as soon as their
// condition holds, so a passing run rarely gets near these 30 seconds; a larger value only delays
// the report of a failure.
constexpr int kTourWaitMs = 30000;

// Looks for a shown widget of type T with a predicate that accepts any of them, so it suits types
// of which one instance is expected on screen. The result may be null, which is why callers test
// it first, mostly inside a polled condition.
template <typename T>
T* tourShown(QWidget* window)
{
    return findShown<T>(window, [](auto*) { return true; });
}

// The fixture plug-in, installed already and pointed at the test's server.
void installTourShoreline(const QString& server)
{
    // The manifest is changed in the folder the copy returns, so each run can write its own server
    // address there.
    const QString folder = copyFixturePlugin(QStringLiteral("shoreline"), AppState::pluginsDir());
    Json manifest = json::parse(files::readAll(folder + QStringLiteral("/plugin.json")));
    // The setting is addressed by position: the manifest's first entry has to be the one that
    // holds the server address. Putting another setting ahead of it in the fixture would write the
    // address into the wrong one.
    manifest["settings"][0]["default"] = json::toStd(server);
    files::writeWhole(folder + QStringLiteral("/plugin.json"), QByteArray::fromStdString(json::dump(manifest)));
}

}  // namespace

// The whole tour is one test slot because its sections build on each other: the playlist needs the
// chosen source, the queue needs the playlist played, and the profile needs the sign-in. A failing
// QVERIFY or QCOMPARE returns from the slot, so the sections after it do not run.
class TestPageTour : public QObject {
    Q_OBJECT

private slots:
    void roundEveryOtherPage()
    {
        // Declared ahead of the window so that it is destroyed after it, on an early return too:
        // locals go in reverse order, and the app never outlives the server it talks to.
        journey::ShorelineServer server;
        journey::JourneyWindow run;
        // The library the person already has, and the plug-in they installed.
        QVERIFY(journey::writeJourneyMusic(run.home().path() + QStringLiteral("/home/Music")));
        // Has to come before the window is opened, so that the plug-in and its edited address are
        // in place when the app starts.
        installTourShoreline(server.url());
        QVERIFY(run.open());
        AppState& app = run.app();
        QWidget* window = run.window();
        journey::JourneyShots shots(QStringLiteral("page_tour"), window);
        const int trackCount = int(journey::journeyTracks().size());

        // ---- The local library's songs tab.
        QTRY_VERIFY_WITH_TIMEOUT(run.page<LibraryPage>() && app.localAlbums().size() == 2 && !app.scanning(),
                                 kTourWaitMs);
        // The source is checked as well as the scan, since the tabs that follow are expected to
        // show the local library and not a plug-in's.
        QTRY_COMPARE_WITH_TIMEOUT(app.sourceId(), QStringLiteral("local"), kTourWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(app.plugins().size() >= 1, kTourWaitMs);
        // Library tabs are chosen by index throughout: 0 is songs, 1 albums, 2 playlists and 3
        // artists. A change in the tab order has to be carried into these calls.
        QVERIFY(journey::openLibraryTab(run, 0));
        library::SongsBody* songs = nullptr;
        // The pointer is assigned inside the condition, so each poll looks the widget up afresh,
        // and the && chain stops at the first null before anything is dereferenced. The waits
        // below follow the same pattern.
        QTRY_VERIFY_WITH_TIMEOUT((songs = tourShown<library::SongsBody>(window)) && songs->list() &&
                                     songs->model().tracks && int(songs->model().tracks->size()) == trackCount,
                                 kTourWaitMs);
        QVERIFY(songs->list()->rowCount() > trackCount);  // the songs and their month headings
        QVERIFY(!shots.take(QStringLiteral("library-songs")).isEmpty());

        // ---- Its artists tab: one bubble per artist, with their pictures.
        QVERIFY(journey::openLibraryTab(run, 3));
        library::ArtistsBody* artists = nullptr;
        // Waiting for the fade to end as well as for both artists keeps a half-transparent cloud
        // out of the picture.
        QTRY_VERIFY_WITH_TIMEOUT((artists = tourShown<library::ArtistsBody>(window)) && artists->cloud() &&
                                     artists->cloud()->artists()->size() == 2 && !artists->cloud()->fading(),
                                 kTourWaitMs);
        QVERIFY(!shots.take(QStringLiteral("library-artists")).isEmpty());

        // ---- The cover flow from the header's button, on the albums.
        QVERIFY(journey::openLibraryTab(run, 1));
        QVERIFY(journey::clickOn(run.page<LibraryPage>()->header()->coverFlowButton()));
        CoverflowPage* flow = nullptr;
        // Two items match the two albums scanned at the start. The picture waits until the flow
        // has settled on a current item, so it does not catch the covers in motion.
        QTRY_VERIFY_WITH_TIMEOUT(
            (flow = run.page<CoverflowPage>()) && flow->items().size() == 2 && flow->settled() && flow->current(),
            kTourWaitMs);
        QVERIFY(!shots.take(QStringLiteral("coverflow")).isEmpty());
        // Its own player band's collapse button leads back.
        MiniPlayer* band = findShown<MiniPlayer>(
            window, [](MiniPlayer* p) { return p->collapseSeg() && p->collapseSeg()->isVisible(); });
        // The shell has a mini player of its own, used further down, so the search above asks for
        // one whose collapse segment is visible instead of taking the first found.
        QVERIFY(band);
        QVERIFY(journey::clickOn(band->collapseSeg()));
        QTRY_VERIFY_WITH_TIMEOUT(run.page<LibraryPage>(), kTourWaitMs);

        // ---- Settings: the shortcuts and the about tabs.
        QVERIFY(journey::clickRail(window, QStringLiteral("gear")));
        SettingsPage* settings = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((settings = run.page<SettingsPage>()), kTourWaitMs);
        // Settings entries are also chosen by index: 1 opens shortcuts, 3 the MCP tab and 4 the
        // about tab.
        QVERIFY(journey::clickOn(settings->navEntry(1)));
        settings::ShortcutsTab* keys = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((keys = tourShown<settings::ShortcutsTab>(window)) && !keys->playbackList().isEmpty(),
                                 kTourWaitMs);
        QVERIFY(!shots.take(QStringLiteral("settings-shortcuts")).isEmpty());
        QVERIFY(journey::clickOn(settings->navEntry(4)));
        settings::AboutTab* about = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((about = tourShown<settings::AboutTab>(window)) && about->card()->checkButton() &&
                                     about->card()->checkButton()->isVisible(),
                                 kTourWaitMs);
        QVERIFY(!shots.take(QStringLiteral("settings-about")).isEmpty());

        // ---- The plug-in from the source switcher; its discover page.
        auto* rail = tourShown<Rail>(window);
        QVERIFY(rail);
        QTRY_VERIFY_WITH_TIMEOUT(app.plugins().size() >= 1, kTourWaitMs);
        QVERIFY(journey::chooseSourceInSwitcher(rail, QStringLiteral("shoreline"), kTourWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(app.sourceId(), QStringLiteral("shoreline"), kTourWaitMs);
        // The click itself is polled, because the rail may not offer this entry the moment the
        // source changes. The macro can evaluate its condition more than once, so only an action
        // that may be repeated belongs here.
        QTRY_VERIFY_WITH_TIMEOUT(journey::clickRail(window, QStringLiteral("compass")), kTourWaitMs);
        RemoteHomePage* discover = nullptr;
        // Route and body are both checked: the route tells where the page was sent, the body what
        // it shows now, and the picture needs the loaded content.
        QTRY_VERIFY_WITH_TIMEOUT(
            (discover = run.page<RemoteHomePage>()) && discover->route().kind() == Route::Kind::discover &&
                discover->body() == RemoteHomePage::Body::discover && discover->genericViews().size() >= 3,
            kTourWaitMs);
        QVERIFY(!shots.take(QStringLiteral("plugin-discover")).isEmpty());

        // ---- The plug-in's playlists in the library, and one of them opened.
        QVERIFY(journey::clickRail(window, QStringLiteral("library")));
        QTRY_VERIFY_WITH_TIMEOUT(run.page<LibraryPage>(), kTourWaitMs);
        QVERIFY(journey::openLibraryTab(run, 2));
        library::PlaylistsBody* lists = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (lists = tourShown<library::PlaylistsBody>(window)) && lists->grid() && lists->grid()->cards().size() == 2,
            kTourWaitMs);
        library::PlaylistCardView* harbour = nullptr;
        // Picked by name so that the order of the cards does not matter. With no match the pointer
        // stays null and the check below fails.
        for (library::PlaylistCardView* card : lists->grid()->cards())
            if (card->card().name == QLatin1String("Harbour Nights")) harbour = card;
        QVERIFY(harbour);
        QVERIFY(!shots.take(QStringLiteral("library-playlists")).isEmpty());
        // The point is in the card's own coordinates: centred, 30 pixels above the lower edge. A
        // card 200 wide and 260 high would be clicked at (100, 230).
        QVERIFY(journey::clickOn(harbour, QPoint(harbour->width() / 2, harbour->height() - 30)));
        RemotePlaylistPage* listPage = nullptr;
        playlist::PlaylistPage* shown = nullptr;
        // Two objects are involved: the remote page, which carries the id and loading state, and
        // the playlist page shown once loaded, which holds the panel and table used below.
        QTRY_VERIFY_WITH_TIMEOUT(
            (listPage = run.page<RemotePlaylistPage>()) && listPage->body() == RemotePlaylistPage::Body::loaded &&
                (shown = tourShown<playlist::PlaylistPage>(window)) && shown->table().shownCount() == 2,
            kTourWaitMs);
        QCOMPARE(listPage->id(), QStringLiteral("pl-1"));
        QCOMPARE(shown->panel()->title(), QStringLiteral("Harbour Nights"));
        QVERIFY(!shots.take(QStringLiteral("playlist")).isEmpty());

        // ---- Play it, and the now-playing view's queue, similar and
        // comments tabs.
        QVERIFY(journey::clickOn(shown->panel()->playButton()));
        QTRY_VERIFY_WITH_TIMEOUT(app.playing() && app.queue().size() == 2, kTourWaitMs);
        QCOMPARE(app.track().name, QStringLiteral("Night Ferry"));
        MiniPlayer* bar = run.shell()->miniPlayer();
        QTRY_COMPARE_WITH_TIMEOUT(bar->nowSeg()->name(), QStringLiteral("Night Ferry"), kTourWaitMs);
        QVERIFY(journey::clickOn(bar->nowSeg(), bar->nowSeg()->coverRect().center().toPoint()));
        NowPlayingHost* host = run.shell()->nowPlaying();
        // A value of 1.0 with direction 0 means the view is fully open and no longer moving, so
        // later clicks do not land on a sliding page. The collapse further down waits for the
        // mirror image, 0.0 and 0.
        QTRY_VERIFY_WITH_TIMEOUT(app.nowPlayingOpen() && host->value() == 1.0 && host->direction() == 0, kTourWaitMs);
        auto* now = qobject_cast<now_playing::NowPlayingPage*>(host->page());
        QVERIFY(now);
        QTRY_VERIFY_WITH_TIMEOUT(now->topBar()->pill(NpTab::comments), kTourWaitMs);

        QVERIFY(journey::clickOn(now->topBar()->pill(NpTab::queue)));
        // Up next: what follows the playing track.
        now_playing::NpList* queue = nullptr;
        // Two tracks are queued and the first is playing, so one is left to list. The pane key is
        // checked too, since a one-item list alone would not prove that the queue tab is the one
        // showing.
        QTRY_VERIFY_WITH_TIMEOUT((queue = findShown<now_playing::NpList>(
                                      now, [](now_playing::NpList* l) { return l->items().size() == 1; })) &&
                                     now->paneKey() == QLatin1String("queue"),
                                 kTourWaitMs);
        QCOMPARE(queue->items()[0].name, QStringLiteral("Harbour Bell"));
        QVERIFY(!shots.take(QStringLiteral("now-playing-queue")).isEmpty());

        QVERIFY(journey::clickOn(now->topBar()->pill(NpTab::similar)));
        now_playing::NpList* similar = nullptr;
        // Asking for two items passes over the one-item queue list, and the first name confirms
        // that these are the similar songs.
        QTRY_VERIFY_WITH_TIMEOUT(
            (similar =
                 findShown<now_playing::NpList>(now, [](now_playing::NpList* l) { return l->items().size() == 2; })) &&
                similar->items()[0].name == QLatin1String("Low Tide") && similar->items().size() == 2,
            kTourWaitMs);
        QCOMPARE(similar->items()[0].name, QStringLiteral("Low Tide"));
        QVERIFY(!shots.take(QStringLiteral("now-playing-similar")).isEmpty());

        QVERIFY(journey::clickOn(now->topBar()->pill(NpTab::comments)));
        comments::CommentsPanel* talk = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((talk = findShown<comments::CommentsPanel>(now, [](auto*) { return true; })) &&
                                     talk->list() && talk->list()->rows().size() == 3,
                                 kTourWaitMs);
        QCOMPARE(talk->list()->rows()[0]->comment().userName, QStringLiteral("Ines"));
        QVERIFY(!shots.take(QStringLiteral("now-playing-comments")).isEmpty());

        // ---- Signed in through the plug-in card's QR prompt (the phone
        // confirms it), then an assistant over MCP opens the profile page,
        // which no control of the window leads to.
        QVERIFY(journey::clickOn(now->bottomBar()->collapse()));
        QTRY_VERIFY_WITH_TIMEOUT(!app.nowPlayingOpen() && host->value() == 0.0 && host->direction() == 0, kTourWaitMs);
        QVERIFY(journey::openPluginsTab(window));
        plugin_ui::PluginCard* card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = journey::pluginCard(window, QStringLiteral("running:shoreline"))),
                                 kTourWaitMs);
        // Set before the prompt is opened, so the sign-in can complete without another step from
        // the test.
        server.confirmLogins();
        // The entry is looked up by its localised text, so the test does not depend on the wording
        // of one language.
        QVERIFY(journey::chooseCardMenuEntry(card, l10n::L().pluginSignInAccount()));
        QTRY_VERIFY_WITH_TIMEOUT(app.accounts().contains(QStringLiteral("shoreline")), kTourWaitMs);
        // Either outcome counts as finished: no layer shown, or a layer without a prompt.
        QTRY_VERIFY_WITH_TIMEOUT(
            !tourShown<SignInPromptLayer>(window) || !tourShown<SignInPromptLayer>(window)->prompt(), kTourWaitMs);

        // Fetched again because the tour has left settings since the first visit, and the earlier
        // pointer may no longer refer to a live page.
        settings = run.page<SettingsPage>();
        QVERIFY(settings);
        QVERIFY(journey::clickOn(settings->navEntry(3)));
        settings::McpTab* mcp = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((mcp = tourShown<settings::McpTab>(window)), kTourWaitMs);
        const quint16 port = freeLoopbackPort();
        QVERIFY(journey::clickOn(mcp->portInput()));
        QTRY_VERIFY_WITH_TIMEOUT(mcp->portInput()->editor()->hasFocus(), kTourWaitMs);
        // Selecting the old text makes the typed digits replace it. Otherwise a field holding 8000
        // could end up as 800051234 when 51234 is typed.
        mcp->portInput()->editor()->selectAll();
        journey::typeText(mcp->portInput()->editor(), QString::number(port));
        QVERIFY(journey::clickOn(mcp->applyButton()));
        // The port must have reached the configuration before the toggle is clicked, so that the
        // server starts on the port the client uses. The running status is then awaited before
        // connecting.
        QTRY_COMPARE_WITH_TIMEOUT(app.mcpConfig().port, int(port), kTourWaitMs);
        QVERIFY(journey::clickOn(mcp->enabledToggle()));
        QTRY_VERIFY_WITH_TIMEOUT(mcp->statusLine()->status().kind == settings::McpStatus::Kind::running, kTourWaitMs);
        journey::McpHttpClient assistant(port);
        // MCP requires this handshake before any tool call.
        QVERIFY2(assistant.initialize(), qPrintable(assistant.lastError()));
        const std::optional<Json> went =
            assistant.callTool(QStringLiteral("navigate_to"), Json{{"route", "/profile"}, {"tab", ""}});
        QVERIFY2(went, qPrintable(assistant.lastError()));
        ProfilePage* profile = nullptr;
        // The page must be displaying data and hold a non-null result, because the name check
        // below dereferences it.
        QTRY_VERIFY_WITH_TIMEOUT((profile = run.page<ProfilePage>()) && profile->content() && profile->loaded() &&
                                     profile->loaded()->display() == LoadedView::Display::data &&
                                     profile->loaded()->lastData(),
                                 kTourWaitMs);
        QCOMPARE(profile->loaded()->lastData()->name, QStringLiteral("Ines Varga"));
        QVERIFY(!shots.take(QStringLiteral("profile")).isEmpty());

        // Checked last so that it covers errors logged on any page of the tour.
        QCOMPARE(run.logErrors(), QStringList());
        QVERIFY(run.closeAndWait());
    }
};

QTEST_MAIN(TestPageTour)
#include "tst_page_tour.moc"

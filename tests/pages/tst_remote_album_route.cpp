#include <QTemporaryDir>
#include <QTest>

#include "l10n/l10n.h"
#include "pages/album/album_page.h"
#include "pages/common/loaded.h"
#include "pages/common/notice.h"
#include "pages/remote/missing_source.h"
#include "pages/remote/remote_album_page.h"
#include "pages/skeletons/page_skeletons.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "shell/page_host.h"
#include "state/routes.h"
#include "support/app_state_test_access.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/view_fixture.h"
#include "support/widget_input.h"
#include "ui/buttons.h"

// The route of a source's album over a real state and a plug-in running in
// its worker: the placeholder, then the album page under the key of the
// album the plug-in answered, stored in the library state; a failed load
// shows the notice with Retry; a source that is not registered shows the
// back button and the missing notice until its plug-in arrives.

namespace {

// Echoes the id it was asked for in the album's name; "moved" answers
// another album's id, "gone" fails.
const char* const kAlbumsScript = R"js(
const artist = { id: 'ar-sine', name: 'Sine' };
const songs = (albumId) => ['Tone', 'Hum', 'Buzz'].map((name, i) =>
  ({ id: albumId + '#' + (i + 1), name, artists: [artist], album: { id: albumId, name: 'x' } }));
let calls = 0;
export const album = async ({ id }) => {
  calls += 1;
  if (id === 'gone') throw new Error('That album is gone (' + calls + ')');
  const answered = id === 'moved' ? 'kept-elsewhere' : id;
  return { album: { id: answered, name: 'Album ' + id, artists: [artist], year: 2021 }, tracks: songs(answered) };
};
)js";

const QString kAlbumRouteSource = QStringLiteral("tunes");

}  // namespace

class TestRemoteAlbumRoute : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FixtureApp> app_;
    std::unique_ptr<QTemporaryDir> plugins_;

    AppState& app() { return **app_; }

    // Starts the plug-in in its worker and registers it.
    void startTunes()
    {
        const QString folder = writePlugin(plugins_->path() + QStringLiteral("/tunes"),
                                           Json{{"id", "tunes"}, {"name", "Tunes"}, {"version", "1.0.0"}},
                                           {{QStringLiteral("index.js"), QByteArray(kAlbumsScript)}});
        std::shared_ptr<plugin::PluginSource> source =
            waitTask(plugin::PluginSource::start(folder, false, app_->home.supportDir() + "/plugin-data"));
        AppStateTestAccess(app()).sources.add(source);
        app().notifyListeners(StateArea::sources);
    }

    // The page the page host makes for the route.
    static RemoteAlbumPage* pageOf(QWidget* made)
    {
        auto* page = qobject_cast<RemoteAlbumPage*>(made);
        if (!page) delete made;
        return page;
    }

private slots:
    void initTestCase()
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        plugin::setPluginLanguage("en");
    }

    void init()
    {
        app_ = std::make_unique<FixtureApp>();
        plugins_ = std::make_unique<QTemporaryDir>();
        QVERIFY(plugins_->isValid());
    }

    void cleanup()
    {
        app_.reset();
        plugins_.reset();
    }

    // The id travels encoded in the route and reaches the plug-in decoded;
    // the album shows and is stored under the id the plug-in answered.
    void theRouteLoadsTheAlbumAndShowsItsPage_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain id") << "al-1"
                                  << "@tunes/al-1";
        QTest::newRow("id holding / and @") << "box/set@2021"
                                            << "@tunes/box/set@2021";
        QTest::newRow("answered under another id") << "moved"
                                                   << "@tunes/kept-elsewhere";
    }

    void theRouteLoadsTheAlbumAndShowsItsPage()
    {
        QFETCH(QString, id);
        QFETCH(QString, key);
        startTunes();
        const QString route = Route::remote(Route::Kind::remoteAlbum, kAlbumRouteSource, id).text();
        QVERIFY(!route.contains(QStringLiteral("/set@")));
        std::unique_ptr<RemoteAlbumPage> page(pageOf(PageHost::_page(app(), route)));
        QVERIFY(page);
        QCOMPARE(page->source(), kAlbumRouteSource);
        QCOMPARE(page->id(), id);
        page->resize(1200, 800);
        page->show();
        QVERIFY(page->loaded());
        QVERIFY(!page->missing());
        // The worker answers later: the placeholder shows first.
        QCOMPARE(page->loaded()->display(), LoadedView::Display::waiting);
        QVERIFY(qobject_cast<AlbumSkeleton*>(page->loaded()->body()));

        QTRY_COMPARE_WITH_TIMEOUT(page->loaded()->display(), LoadedView::Display::data, 20000);
        auto* album = qobject_cast<album::AlbumPage*>(page->loaded()->body());
        QVERIFY(album);
        QCOMPARE(album->key(), key);
        QVERIFY(album->album());
        QCOMPARE(album->album()->name, "Album " + id);
        QCOMPARE(album->titleText(), "Album " + id);
        // Stored with its playable tracks, as the library state keys it.
        QVERIFY(app().albumOf(key));
        const std::optional<QList<data::Track>> tracks = app().albumTracks(key);
        QVERIFY(tracks);
        QCOMPARE(tracks->size(), 3);
        QCOMPARE(tracks->first().track->source, kAlbumRouteSource);
        if (key != "@tunes/" + id) QVERIFY(!app().albumOf("@tunes/" + id));

        // Playing from the page plays what was stored.
        click(album->playButton());
        QCOMPARE(app().queue().size(), 3);
        QCOMPARE(app().track().name, QStringLiteral("Tone"));
    }

    // In the shell's page host the route shows the page of the decoded id.
    void thePageHostShowsTheRoute()
    {
        startTunes();
        PageHost host(app());
        host.resize(1280, 900);
        host.show();
        app().go(Route::remote(Route::Kind::remoteAlbum, kAlbumRouteSource, QStringLiteral("a/b")).text());
        QTRY_VERIFY(qobject_cast<RemoteAlbumPage*>(host.currentPage()));
        auto* page = qobject_cast<RemoteAlbumPage*>(host.currentPage());
        QCOMPARE(page->id(), QStringLiteral("a/b"));
        QTRY_COMPARE_WITH_TIMEOUT(page->loaded()->display(), LoadedView::Display::data, 20000);
        auto* album = qobject_cast<album::AlbumPage*>(page->loaded()->body());
        QVERIFY(album);
        QCOMPARE(album->key(), QStringLiteral("@tunes/a/b"));
    }

    // A failing load shows the plug-in's message with Retry, which loads
    // again; nothing is stored.
    void anAlbumTheSourceCannotGiveShowsTheNotice()
    {
        startTunes();
        RemoteAlbumPage page(app(), kAlbumRouteSource, QStringLiteral("gone"));
        page.resize(1200, 800);
        page.show();
        QTRY_COMPARE_WITH_TIMEOUT(page.loaded()->display(), LoadedView::Display::error, 20000);
        Notice* notice = page.loaded()->notice();
        QVERIFY(notice);
        QCOMPARE(page.loaded()->body(), notice);
        QVERIFY2(notice->message().contains(QStringLiteral("That album is gone (1)")), qPrintable(notice->message()));
        QVERIFY(notice->actionButton());
        QCOMPARE(notice->actionButton()->label(), l10n::L().actionRetry());
        QVERIFY(!app().albumOf(QStringLiteral("@tunes/gone")));

        const int loads = page.loaded()->loadsStarted();
        click(notice->actionButton());
        QTRY_COMPARE_WITH_TIMEOUT(page.loaded()->loadsStarted(), loads + 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(
            page.loaded()->notice() && page.loaded()->notice()->message().contains(QStringLiteral("gone (2)")), 20000);
    }

    // Without the source: the back button and the missing notice, no load;
    // back leaves the route; a plug-in that registers later replaces both.
    void aMissingSourceShowsBackAndTheNotice()
    {
        app().go(QStringLiteral("/library/songs"));
        const QString route = Route::remote(Route::Kind::remoteAlbum, kAlbumRouteSource, QStringLiteral("al-1")).text();
        app().go(route);
        RemoteAlbumPage page(app(), kAlbumRouteSource, QStringLiteral("al-1"));
        page.resize(1200, 800);
        page.show();
        QVERIFY(!page.loaded());
        auto* missing = qobject_cast<remote::MissingSource*>(page.missing());
        QVERIFY(missing);
        QVERIFY(missing->isVisible());
        QCOMPARE(missing->notice()->message(), l10n::L().remotePluginMissing(kAlbumRouteSource));
        QVERIFY(!missing->notice()->actionButton());
        QVERIFY(missing->backButton()->isVisible());
        // The notice stands below the back button.
        QVERIFY(missing->notice()->mapTo(missing, QPoint(0, 0)).y() >
                missing->backButton()->mapTo(missing, QPoint(0, 0)).y());

        click(missing->backButton());
        QCOMPARE(app().path(), QStringLiteral("/library/songs"));

        startTunes();
        QTRY_VERIFY(page.loaded());
        QVERIFY(!page.missing());
        QTRY_COMPARE_WITH_TIMEOUT(page.loaded()->display(), LoadedView::Display::data, 20000);
        QVERIFY(app().albumOf(QStringLiteral("@tunes/al-1")));
    }
};

QTEST_MAIN(TestRemoteAlbumRoute)
#include "tst_remote_album_route.moc"

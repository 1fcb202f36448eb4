#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include "journeys/journey_input.h"
#include "journeys/journey_music.h"
#include "journeys/journey_shots.h"
#include "journeys/journey_window.h"
#include "pages/album/album_page.h"
#include "pages/album/album_tracks.h"
#include "pages/library/album_shelf.h"
#include "pages/library/albums_body.h"
#include "pages/library/library_empty.h"
#include "pages/library/library_page.h"
#include "pages/library/shelf_item.h"
#include "pages/now_playing/bottom_bar.h"
#include "pages/now_playing/cover_seg.h"
#include "pages/now_playing/lyrics.h"
#include "pages/now_playing/now_playing_page.h"
#include "pages/now_playing/np_link.h"
#include "pages/now_playing/progress.h"
#include "pages/now_playing/track_info.h"
#include "pages/now_playing/white_controls.h"
#include "pages/search/result_songs.h"
#include "pages/search/search_page.h"
#include "pages/search/search_results.h"
#include "platform/folder_picker.h"
#include "shell/now_playing_host.h"
#include "shell/rail.h"
#include "shell/shell.h"
#include "ui/buttons.h"
#include "ui/mini_player.h"
#include "ui/now_seg.h"
#include "ui/scrubber.h"
#include "ui/search_field_bar.h"
#include "ui/volume_seg.h"

// A person's first start with music on disk: the first-run view, a folder
// picked and scanned, an album opened and played, the player bar and the
// now-playing view with its lyrics, the transport driven by pointer and
// wheel, and a song found through the search page.

namespace {

constexpr int kLibraryWaitMs = 30000;

QString trackTitle(const AppState& app) { return app.queue().isEmpty() ? QString() : app.track().name; }

}  // namespace

class TestFirstLibrary : public QObject {
    Q_OBJECT

private slots:
    void firstHourWithTheLocalLibrary()
    {
        journey::JourneyWindow run;
        const QString music = run.home().path() + QStringLiteral("/My Music");
        QVERIFY(journey::writeJourneyMusic(music));
        QVERIFY(run.open());
        AppState& app = run.app();
        journey::JourneyShots shots(QStringLiteral("first_library"), run.window());

        // The first start: no library, the first-run view with its two ways in.
        library::LibraryEmpty* empty = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((empty = journey::findShown<library::LibraryEmpty>(
                                      run.window(), [](auto* view) { return view->message() != nullptr; })),
                                 journey::kStepWaitMs);
        QVERIFY(!app.hasLibrary());
        QVERIFY(empty->addFolderButton()->isVisible());
        QVERIFY(!shots.take(QStringLiteral("first-run")).isEmpty());

        // The folder picker is the desktop's dialog; the person picks the
        // music folder in it.
        QStringList asked;
        platform::setFolderPicker([&](QWidget*, const QString& label, std::function<void(QString)> chosen) {
            asked << label;
            chosen(music);
        });
        QVERIFY(journey::clickOn(empty->addFolderButton()));
        QCOMPARE(asked.size(), 1);
        auto* page = run.page<LibraryPage>();
        QVERIFY(page);
        library::AlbumsBody* albums = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((albums = qobject_cast<library::AlbumsBody*>(page->body())) &&
                                     albums->albums().size() == 2 && !app.scanning(),
                                 kLibraryWaitMs);
        QCOMPARE(app.musicFolders(), QStringList{music});
        QTRY_VERIFY_WITH_TIMEOUT(albums->settled() && albums->shelf()->itemAt(albums->currentIndex()),
                                 journey::kStepWaitMs);
        QVERIFY(!shots.take(QStringLiteral("scan-done")).isEmpty());

        // Opens "Harbour Lights": a click on its spine brings it face-out,
        // a click on the face opens it.
        int harbour = -1;
        for (int i = 0; i < albums->albums().size(); ++i)
            if (albums->albums()[i].name == QStringLiteral("Harbour Lights")) harbour = i;
        QVERIFY(harbour >= 0);
        if (albums->currentIndex() != harbour) {
            QVERIFY(albums->shelf()->itemAt(harbour));
            QVERIFY(journey::clickOn(albums->shelf()->itemAt(harbour)));
            QTRY_VERIFY_WITH_TIMEOUT(albums->currentIndex() == harbour && albums->settled(), journey::kStepWaitMs);
        }
        QVERIFY(journey::clickOn(albums->shelf()->itemAt(harbour)));
        album::AlbumPage* albumPage = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((albumPage = run.page<album::AlbumPage>()) && albumPage->album(),
                                 journey::kStepWaitMs);
        QCOMPARE(albumPage->titleText(), QStringLiteral("Harbour Lights"));
        QTRY_COMPARE_WITH_TIMEOUT(albumPage->tracks().tracks().size(), 3, journey::kStepWaitMs);
        QVERIFY(!shots.take(QStringLiteral("album")).isEmpty());

        // Plays it: the player bar shows the first track.
        QVERIFY(journey::clickOn(albumPage->playButton()));
        QTRY_VERIFY_WITH_TIMEOUT(app.playing(), journey::kStepWaitMs);
        QCOMPARE(trackTitle(app), QStringLiteral("Lanterns"));
        MiniPlayer* bar = run.shell()->miniPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(bar->nowSeg()->isVisible(), journey::kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bar->nowSeg()->name(), QStringLiteral("Lanterns"), journey::kStepWaitMs);
        QCOMPARE(bar->nowSeg()->artists(), QStringLiteral("Mira Holm"));
        QCOMPARE(bar->nowSeg()->tooltip(), QStringLiteral("Open Now Playing"));
        // Its cover is the picture embedded in the file (the folder holds no
        // image), saved once by the scan.
        const QString coverUrl = bar->nowSeg()->imageUrl();
        const QString coverFile = QUrl(coverUrl).isLocalFile() ? QUrl(coverUrl).toLocalFile() : coverUrl;
        QVERIFY2(coverFile.contains(QStringLiteral("/covers/")), qPrintable(coverUrl));
        QCOMPARE(QImage(coverFile).size(), QSize(journey::kJourneyCoverSize, journey::kJourneyCoverSize));
        QTRY_VERIFY_WITH_TIMEOUT(app.position() > 0.2, journey::kStepWaitMs);
        QVERIFY(!shots.take(QStringLiteral("playing")).isEmpty());

        // Opens the now-playing view from the bar's track.
        QVERIFY(journey::clickOn(bar->nowSeg(), bar->nowSeg()->coverRect().center().toPoint()));
        NowPlayingHost* host = run.shell()->nowPlaying();
        QTRY_VERIFY_WITH_TIMEOUT(app.nowPlayingOpen() && host->value() == 1.0 && host->direction() == 0,
                                 journey::kStepWaitMs);
        auto* now = qobject_cast<now_playing::NowPlayingPage*>(host->page());
        QVERIFY(now);
        QTRY_COMPARE_WITH_TIMEOUT(now->trackInfo()->name()->text(), QStringLiteral("Lanterns"), journey::kStepWaitMs);

        // The lyric pane follows the song line by line.
        now_playing::Lyrics* lyrics = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((lyrics = qobject_cast<now_playing::Lyrics*>(now->pane())) &&
                                     lyrics->rowCount() == journey::journeyLyricLines().size(),
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(lyrics->index() >= 1, 20000);
        // The pointer rests on the lyrics.
        QVERIFY(journey::hoverOn(lyrics, QPoint(lyrics->width() / 2, lyrics->height() - 10)));
        QVERIFY(!shots.take(QStringLiteral("lyrics")).isEmpty());

        // Seeks by dragging the position bar past the middle: the position
        // and the lyric line jump there.
        now_playing::Progress* progress = now->bottomBar()->progress();
        Scrubber* scrubber = progress->scrubber();
        const int y = scrubber->height() / 2;
        const int from = int(scrubber->width() * 0.2);
        const int to = int(scrubber->width() * 0.6);
        QVERIFY(journey::dragOn(scrubber, QPoint(from, y), QPoint(to, y)));
        const double aimed = scrubber->fractionAt(to) * journey::kJourneyTrackSeconds;
        QTRY_VERIFY_WITH_TIMEOUT(app.position() >= aimed - 0.5, journey::kStepWaitMs);
        QCOMPARE(trackTitle(app), QStringLiteral("Lanterns"));
        QTRY_VERIFY_WITH_TIMEOUT(lyrics->index() >= qsizetype((aimed - 0.5) / journey::kJourneyLyricStep),
                                 journey::kStepWaitMs);
        QVERIFY(!shots.take(QStringLiteral("seeked")).isEmpty());

        // Skips to the next track with the transport's next button (the
        // album's tracks in order, whichever the song had reached).
        const qint64 skippedFrom = app.index();
        QVERIFY(skippedFrom < 2);
        const QString nextTitle = albumPage->tracks().tracks()[skippedFrom + 1].name;
        QVERIFY(journey::clickOn(now->bottomBar()->controls()->next()));
        QTRY_COMPARE_WITH_TIMEOUT(app.index(), skippedFrom + 1, journey::kStepWaitMs);
        QCOMPARE(trackTitle(app), nextTitle);
        QTRY_COMPARE_WITH_TIMEOUT(now->trackInfo()->name()->text(), nextTitle, journey::kStepWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(app.playing(), journey::kStepWaitMs);
        QVERIFY(!shots.take(QStringLiteral("skipped")).isEmpty());

        // Turns the volume down two notches with the wheel over its tile.
        VolumeSeg* volume = now->bottomBar()->volume();
        const double before = app.volume();
        QVERIFY(journey::hoverOn(volume, volume->tileRect().center().toPoint()));
        QTRY_COMPARE_WITH_TIMEOUT(volume->tileHeight(), VolumeSeg::kExpandedHeight, journey::kStepWaitMs);
        QVERIFY(journey::wheelOn(volume, volume->tileRect().center().toPoint(), -2));
        QTRY_VERIFY_WITH_TIMEOUT(app.volume() < before - 0.05, journey::kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(volume->labelText(), QString::number(qRound(app.volume() * 100)),
                                  journey::kStepWaitMs);
        QVERIFY(!shots.take(QStringLiteral("volume")).isEmpty());

        // Closes the view with its collapse button.
        QVERIFY(journey::clickOn(now->bottomBar()->collapse()));
        QTRY_VERIFY_WITH_TIMEOUT(!app.nowPlayingOpen() && host->value() == 0.0 && host->direction() == 0,
                                 journey::kStepWaitMs);
        QVERIFY(!host->page());
        QVERIFY(!shots.take(QStringLiteral("closed")).isEmpty());

        // Searches the library for a song and plays it from the results.
        QVERIFY(journey::clickOn(run.shell()->rail()->button(QStringLiteral("search"))));
        RemoteSearchPage* search = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((search = run.page<RemoteSearchPage>()) && search->editor(), journey::kStepWaitMs);
        // The field takes the keyboard from a click on its pill.
        QVERIFY(journey::clickOn(search->field(), QPoint(search->field()->width() / 2, search->field()->height() / 2)));
        QTRY_VERIFY_WITH_TIMEOUT(search->editor()->hasFocus(), journey::kStepWaitMs);
        journey::typeText(search->editor(), QStringLiteral("花火"), QStringLiteral("はなび"));
        search_results::SongList* songs = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(search->results() && search->results()->loaded() &&
                                     (songs = journey::findShown<search_results::SongList>(
                                          search, [](auto* list) { return list->shownRows() > 0; })),
                                 20000);
        QCOMPARE(songs->rowAt(0).track.name, QStringLiteral("花火"));
        QVERIFY(!shots.take(QStringLiteral("search")).isEmpty());
        QVERIFY(journey::doubleClickOn(songs->viewport(), songs->rowRect(0).center().toPoint()));
        QTRY_COMPARE_WITH_TIMEOUT(trackTitle(app), QStringLiteral("花火"), journey::kStepWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(app.playing(), journey::kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bar->nowSeg()->name(), QStringLiteral("花火"), journey::kStepWaitMs);
        QVERIFY(!shots.take(QStringLiteral("search-played")).isEmpty());

        // Nothing went wrong behind the screen.
        QVERIFY2(run.logErrors().isEmpty(), qPrintable(run.logErrors().join(u'\n')));
        QVERIFY(run.closeAndWait());
    }
};

QTEST_MAIN(TestFirstLibrary)
#include "tst_first_library.moc"

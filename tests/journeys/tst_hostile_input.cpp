// Hostile and broken input on a person's way, in the real program: a music
// folder with a file that is not audio at all and a track without any cover,
// and two installed plug-ins, one that never finishes loading and one whose
// worker process crashes, while a local track plays on. The library is
// there once the scan found an album, so one tagged album goes with them.
#include <QDir>
#include <QImage>
#include <QTest>
#include <csignal>

#include "journeys/journey_input.h"
#include "journeys/journey_plugin_steps.h"
#include "journeys/journey_shots.h"
#include "journeys/journey_window.h"
#include "l10n/l10n.h"
#include "pages/library/library_header.h"
#include "pages/library/library_page.h"
#include "pages/library/songs_body.h"
#include "pages/library/songs_model.h"
#include "pages/plugins/plugin_card.h"
#include "plugin/plugin_source.h"
#include "support/plugin_fixture.h"
#include "support/tagged_audio.h"
#include "support/toast_recorder.h"
#include "support/wav_file.h"
#include "ui/line_tabs.h"
#include "ui/now_seg.h"
#include "ui/painted_list.h"
#include "ui/theme.h"

using journey::findShown;

namespace {

constexpr int kHostileWait = 30000;
// Long enough to play on through everything the journey does meanwhile.
constexpr int kHostileToneMs = 90000;

// Bytes that no audio format starts with, as a download cut off at its
// first packet and filled with garbage would look.
QByteArray hostileGarbage()
{
    QByteArray bytes;
    for (int i = 0; i < 16384; ++i) bytes.append(char((i * 7919 + 13) % 251));
    return bytes;
}

library::SongsBody* hostileSongs(QWidget* window)
{
    return findShown<library::SongsBody>(window, [](auto*) { return true; });
}

// The list row of the song with this title; -1 when it is not listed.
int hostileSongRow(library::SongsBody* body, const QString& title)
{
    if (!body) return -1;
    const library::SongsModel& model = body->model();
    for (int i = 0; i < model.entries.size(); ++i) {
        const library::SongEntry& entry = model.entries[i];
        if (!entry.heading() && model.sortedAt(model.trackOf(entry)).name == title) return i;
    }
    return -1;
}

// The colour in the middle of the mini player's cover box.
QColor hostileCoverCentre(shell::NowSeg* now)
{
    const QImage image = now->grab().toImage();
    const QPointF centre = now->coverRect().center() * image.devicePixelRatio();
    return image.pixelColor(centre.toPoint());
}

}  // namespace

class TestHostileInput : public QObject {
    Q_OBJECT

private slots:
    void brokenFilesAndPluginsLeaveThePlayerPlaying()
    {
        journey::JourneyWindow run;
        const QString music = run.home().path() + QStringLiteral("/home/Music");
        QVERIFY(QDir().mkpath(music));
        QVERIFY(writeWav(music + QStringLiteral("/Quay Ensemble - Tide Clock.wav"), kHostileToneMs, 8000, 1, 220.0));
        QVERIFY(fixture::writeFile(music + QStringLiteral("/Quay Ensemble - Broken Signal.mp3"), hostileGarbage()));
        // A tagged album: the library is there once the scan has an album.
        fixture::Tags bell;
        bell.title = QStringLiteral("Short Bell");
        bell.artists = {QStringLiteral("Quay Ensemble")};
        bell.album = QStringLiteral("Harbour Bells");
        bell.track = 1;
        QVERIFY(fixture::writeAudio(music + QStringLiteral("/Harbour Bells/01 Short Bell.wav"), bell));
        // Both plug-ins are installed already; the program starts them.
        copyFixturePlugin(QStringLiteral("stalling"), AppState::pluginsDir());
        copyFixturePlugin(QStringLiteral("crashing"), AppState::pluginsDir());
        ToastRecorder toasts;
        QVERIFY(run.open());
        QWidget* window = run.window();
        journey::JourneyShots shots(QStringLiteral("hostile"), window);

        // ---- The scan lists the broken file by its name with the others.
        QTRY_VERIFY_WITH_TIMEOUT(findShown<LibraryPage>(window, [](auto*) { return true; }), kHostileWait);
        LineTab* songsTab = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(songsTab = findShown<LineTab>(window,
                                                               [](LineTab* tab) {
                                                                   return tab->spec().label == l10n::L().tabSongs() &&
                                                                          tab->spec().count == QStringLiteral("3");
                                                               }),
                                 kHostileWait);
        QVERIFY(journey::clickOn(songsTab));
        library::SongsBody* songs = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (songs = hostileSongs(window)) && hostileSongRow(songs, QStringLiteral("Broken Signal")) >= 0,
            kHostileWait);
        QVERIFY(!shots.take(QStringLiteral("library-songs")).isEmpty());

        // ---- Playing the broken file: it is refused with a message and a
        // log line, and nothing plays.
        const qsizetype logged = run.logText().size();
        // The list is built anew when the sources change (a plug-in that is
        // disabled meanwhile): it is found again before each use.
        QTRY_VERIFY_WITH_TIMEOUT(
            (songs = hostileSongs(window)) && hostileSongRow(songs, QStringLiteral("Broken Signal")) >= 0,
            kHostileWait);
        QVERIFY(journey::doubleClickRow(songs->list(), hostileSongRow(songs, QStringLiteral("Broken Signal"))));
        const QString refused = l10n::L().toastCannotPlayTrack(QStringLiteral("Broken Signal"));
        QTRY_VERIFY_WITH_TIMEOUT(toasts.texts.contains(refused), kHostileWait);
        QVERIFY(!run.app().playing());
        // The engine's reason, after the prefix of failed playback.
        QTRY_VERIFY2_WITH_TIMEOUT(run.logText().mid(logged).contains(QStringLiteral(" I play: ")),
                                  qPrintable(run.logText().mid(logged)), kHostileWait);
        QVERIFY(!shots.take(QStringLiteral("broken-file-refused")).isEmpty());

        // ---- A local track plays; it has no cover, so the mini player
        // draws the fallback in the cover's place.
        QTRY_VERIFY_WITH_TIMEOUT(
            (songs = hostileSongs(window)) && hostileSongRow(songs, QStringLiteral("Tide Clock")) >= 0, kHostileWait);
        QVERIFY(journey::doubleClickRow(songs->list(), hostileSongRow(songs, QStringLiteral("Tide Clock"))));
        QTRY_VERIFY_WITH_TIMEOUT(run.app().playing() && run.app().position() > 0.3, kHostileWait);
        shell::NowSeg* now = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((now = findShown<shell::NowSeg>(window, [](auto*) { return true; })) &&
                                     now->name() == QLatin1String("Tide Clock"),
                                 kHostileWait);
        QVERIFY(now->imageUrl().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(hostileCoverCentre(now), QColor::fromRgba(theme::P.surface2), kHostileWait);
        QVERIFY(!shots.take(QStringLiteral("playing-without-cover")).isEmpty());
        const double playedBefore = run.app().position();

        // ---- The crashing plug-in's worker dies; it is restarted once, and
        // dropped when it dies again right after.
        // It starts after the stalling one has been given up on; the state
        // is read only to know when its worker is the running plug-in's.
        const auto runningCrashing = [&run]() -> const plugin::PluginSource* {
            for (const auto& source : run.app().plugins())
                if (source->id() == QLatin1String("crashing")) return source.get();
            return nullptr;
        };
        const plugin::PluginSource* first = nullptr;
        QList<qint64> pids;
        QTRY_VERIFY_WITH_TIMEOUT(
            (first = runningCrashing()) && (pids = pluginWorkerPids(QStringLiteral("crashing"))).size() == 1,
            kHostileWait);
        QCOMPARE(::kill(pid_t(pids[0]), SIGSEGV), 0);
        QList<qint64> restarted;
        QTRY_VERIFY_WITH_TIMEOUT(runningCrashing() && runningCrashing() != first &&
                                     (restarted = pluginWorkerPids(QStringLiteral("crashing"))).size() == 1 &&
                                     restarted[0] != pids[0],
                                 kHostileWait);
        QCOMPARE(::kill(pid_t(restarted[0]), SIGSEGV), 0);

        // ---- Both are failed cards, each with its reason; the track plays on.
        QVERIFY(journey::openPluginsTab(window));
        const QString dir = AppState::pluginsDir();
        const QString stalling = QStringLiteral("failed:") + dir + QStringLiteral("/stalling");
        const QString crashing = QStringLiteral("failed:") + dir + QStringLiteral("/crashing");
        QTRY_VERIFY_WITH_TIMEOUT(
            journey::pluginCardKeys(window).contains(stalling) && journey::pluginCardKeys(window).contains(crashing),
            kHostileWait);
        QCOMPARE(journey::pluginCardKeys(window), (QStringList{"local", crashing, stalling}));
        for (const QString& key : {stalling, crashing}) {
            plugin_ui::PluginCard* card = journey::pluginCard(window, key);
            QVERIFY(card);
            QCOMPARE(card->content().status.text, l10n::L().pluginNotLoadedStatus());
            QVERIFY2(card->content().error && !card->content().error->isEmpty(), qPrintable(key));
            QVERIFY(!card->errorLines().isEmpty());
        }
        QCOMPARE(toasts.texts.last(), *journey::pluginCard(window, crashing)->content().error);
        QVERIFY(journey::pluginCard(window, crashing)->content().error->startsWith(QStringLiteral("Crashing")));
        QVERIFY(journey::pluginCard(window, stalling)->content().error->startsWith(QStringLiteral("Stalling")));
        QVERIFY(run.app().playing());
        QTRY_VERIFY_WITH_TIMEOUT(run.app().position() > playedBefore + 0.5, kHostileWait);
        QCOMPARE(run.app().track().name, QStringLiteral("Tide Clock"));
        QCOMPARE(pluginWorkerCount(), 0);
        // The crash's toast has said its piece and no longer covers the cards.
        QTRY_VERIFY_WITH_TIMEOUT(!misc::toast().value() || misc::toast().value()->isEmpty(), kHostileWait);
        QVERIFY(!shots.take(QStringLiteral("failed-plugin-cards")).isEmpty());

        // Refusals and failed plug-ins are reported, not errors of the program.
        QCOMPARE(run.logErrors(), QStringList());
        QVERIFY(run.closeAndWait());
    }
};

QTEST_MAIN(TestHostileInput)
#include "tst_hostile_input.moc"

// Prints the CPU time per second of the now-playing lyric pane while a
// 5-minute track with 80 timed lines (every other one translated) plays
// through the real engine (libmpv, null output): the main thread's and the
// whole process's CPU per second without the pane and with it shown at the
// size it has in a 1280 x 900 window, the difference as a share of one core,
// how often the pane painted and the CPU time of one frame at rest.
// Then long lyrics from a plug-in (20,000, 100,000 and 420,000 LRC lines and
// 200,000 lines given as a list) shown in the pane while the position moves
// on a line every 100 ms, jumps far and is scrolled by hand: the longest
// stall of the main loop, the most processor time the main thread spent in
// one such gap and the time until the pane shows the lines.
// Usage: bench_lyrics [seconds to measure, default 20]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWheelEvent>
#include <ctime>

#include "bench_args.h"
#include "music/mpv_player.h"
#include "music/source.h"
#include "pages/now_playing/lyrics.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/engine_double.h"
#include "support/playback_bench.h"
#include "support/plugin_fixture.h"
#include "support/stall_meter.h"
#include "support/task_wait.h"
#include "ui/fonts.h"

namespace {

using bench::cpuSeconds;
using bench::PaintCounter;
using bench::waitFor;
using bench::waitMs;

constexpr int kTrackSeconds = 300;
constexpr int kLines = 80;
constexpr int kRate = 8000;
constexpr int kFrames = 200;

struct Figures {
    double thread = 0;
    double process = 0;
};

// Lines 100 ms apart; "lrc-<n>" answers LRC text, "lines-<n>" a list of lines.
const char* const kLongLyricsScript = R"js(
const stamp = (ms) => {
  const two = (n) => (n < 10 ? '0' : '') + n;
  return '[' + two(Math.floor(ms / 60000)) + ':' + two(Math.floor(ms / 1000) % 60) + '.' + two(Math.floor(ms / 10) % 100) + ']';
};
export const lyrics = async ({ id }) => {
  const [kind, count] = id.split('-');
  const n = Number(count);
  if (kind === 'lines') {
    const lines = new Array(n);
    for (let i = 0; i < n; i++) lines[i] = { start: 500 + i * 100, text: 'Line ' + i + ' of the long song' };
    return { lines };
  }
  const parts = new Array(n);
  for (let i = 0; i < n; i++) parts[i] = stamp(500 + i * 100) + 'Line ' + i + ' of the long song';
  return { lrc: parts.join('\n') };
};
)js";

constexpr int kLineStepMs = 100;
// The pane's size in a 1280 x 900 window.
const QRect kPaneGeometry(40, 232, 780, 558);

// Shows the pane over a lyric of the plug-in from the moment the track
// starts until it shows the lines and 3 s after, while the position moves on
// a line every 100 ms, jumps three quarters in after a second and the pane is
// scrolled by hand after two.
void longLyric(AppState& app, QWidget& window, const QString& id, qsizetype lines, QTextStream& out)
{
    ::Track track;
    track.id = id;
    track.name = id;
    track.source = QStringLiteral("long");
    track.duration = qint64(lines) * kLineStepMs + 10000;
    app.setPosition(0);
    auto* pane = new now_playing::Lyrics(app, &window);
    pane->setGeometry(kPaneGeometry);
    pane->show();
    QElapsedTimer clock;
    clock.start();
    bench::StallMeter stalls;
    app.playList({data::Track::of(track)});
    double shownMs = -1;
    QElapsedTimer after;
    while (clock.elapsed() < 120000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (shownMs < 0 && pane->rowCount() == lines) {
            shownMs = double(clock.nsecsElapsed()) / 1e6;
            after.start();
        }
        if (shownMs < 0) continue;
        const qint64 since = after.elapsed();
        if (since >= 3000) break;
        const double line = double(since / kLineStepMs) + (since >= 1000 ? double(lines) * 0.75 : 0.0);
        const double seconds = (500 + line * kLineStepMs + 1) / 1000.0;
        if (seconds != app.position()) app.setPosition(seconds);
        if (since >= 2000 && !pane->state().manual()) {
            const QPointF at(300, 300);
            QWheelEvent wheel(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(pane, &wheel);
        }
    }
    const qsizetype rows = pane->builtRows();
    const double stall = stalls.longestMs();
    const double busy = stalls.longestBusyMs();
    delete pane;
    QApplication::processEvents();
    if (shownMs < 0)
        out << QStringLiteral("%1: not shown within 120 s").arg(id, -13);
    else
        out << QStringLiteral("%1: shown after %2 ms").arg(id, -13).arg(shownMs, 7, 'f', 0);
    out << QStringLiteral(", longest main-loop stall %1 ms (busy %2 ms), %3 rows kept\n")
               .arg(stall, 6, 'f', 1)
               .arg(busy, 6, 'f', 1)
               .arg(rows);
    out.flush();
}

// The lyric cases, each from the plug-in as a track of its own.
void longLyrics(QTextStream& out)
{
    // Building the lyrics in the script takes more than the usual budget.
    plugin::workerLimits().entry = std::chrono::seconds(30);
    plugin::workerLimits().call = std::chrono::seconds(120);
    EngineSlot slot;
    AppStateOptions options;
    options.makeEngine = slot.factory();
    options.streamDelay = std::chrono::milliseconds(0);
    AppState app(options);
    QTemporaryDir plugins;
    const QString folder = writePlugin(plugins.path() + QStringLiteral("/long"),
                                       Json{{"id", "long"}, {"name", "Long"}, {"version", "1.0.0"}},
                                       {{QStringLiteral("index.js"), QByteArray(kLongLyricsScript)}});
    std::shared_ptr<plugin::PluginSource> source =
        waitTask(plugin::PluginSource::start(folder, false, plugins.path() + QStringLiteral("/data")));
    AppStateTestAccess(app).sources.add(source);
    app.notifyListeners(StateArea::sources);

    QWidget window;
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    out << "long lyrics from a plug-in in the lyric pane (goal: no stall over 100 ms)\n";
    for (const qsizetype lines : {20000, 100000, 420000})
        longLyric(app, window, QStringLiteral("lrc-%1").arg(lines), lines, out);
    longLyric(app, window, QStringLiteral("lines-200000"), 200000, out);
    waitTask(source->close());
    app.dispose();
}

}  // namespace

int main(int argc, char** argv)
{
    const int measureMs =
        int(bench::counts(argc, argv, "bench_lyrics [seconds to measure, default 20]", {20}).front()) * 1000;
    QTemporaryDir dir;
    bench::prepareHeadlessRun(dir.path());
    QApplication application(argc, argv);
    MpvPlayer::prepareProcess();
    theme::loadFonts();
    QTextStream out(stdout);

    AppStateOptions options;
    options.streamDelay = std::chrono::milliseconds(0);
    AppState app(options);
    if (!bench::playTone(app, dir.filePath(QStringLiteral("tone.wav")), kTrackSeconds, kRate,
                         bench::timedLyrics(kTrackSeconds, kLines), QStringLiteral("Long song")))
        return 1;
    if (!waitFor([&] { return app.playing() && app.position() > 0.3 && app.lyricLines().size() == kLines; }, 10000)) {
        out << "the track did not start with its lyrics\n";
        return 1;
    }

    int ticks = 0;
    QObject::connect(&app.positionNotifier(), &DoubleNotifier::changed, &app, [&ticks] { ++ticks; });
    const auto measure = [&](const QString& label) {
        ticks = 0;
        const double thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const qsizetype firstLine = app.lyricIndex();
        QElapsedTimer wall;
        wall.start();
        waitMs(measureMs);
        const double seconds = double(wall.elapsed()) / 1000.0;
        const Figures f{(cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread) / seconds,
                        (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) / seconds};
        out << label << ": main thread " << QString::number(f.thread * 1000.0, 'f', 2) << " ms CPU per second, process "
            << QString::number(f.process * 1000.0, 'f', 2) << " ms; " << QString::number(ticks / seconds, 'f', 1)
            << " position ticks per second, lines " << firstLine << " to " << app.lyricIndex() << '\n';
        out.flush();
        return f;
    };

    const Figures bare = measure(QStringLiteral("playing, no pane"));

    QWidget window;
    window.resize(1280, 900);
    auto* pane = new now_playing::Lyrics(app, &window);
    pane->setGeometry(40, 232, 780, 558);
    window.show();
    waitMs(300);
    // One frame of the pane drawn at once, the lines at rest.
    const double frameCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < kFrames; ++i) pane->repaint();
    const double frameMs = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - frameCpu) * 1000.0 / kFrames;
    PaintCounter paints;
    pane->installEventFilter(&paints);
    const int rebuilds = pane->rebuilds();
    const Figures shown = measure(QStringLiteral("playing, pane shown"));

    const double seconds = measureMs / 1000.0;
    out << "the pane costs " << QString::number((shown.thread - bare.thread) * 100.0, 'f', 2)
        << " % of one core on the main thread (" << QString::number((shown.process - bare.process) * 100.0, 'f', 2)
        << " % for the whole process); goal: under 2 %\n";
    out << "  pane paints: " << QString::number(paints.counts.value(pane) / seconds, 'f', 1)
        << " per second; layouts: " << QString::number((pane->rebuilds() - rebuilds) / seconds, 'f', 1)
        << " per second; one frame at rest: " << QString::number(frameMs, 'f', 3) << " ms CPU\n";
    delete pane;
    app.dispose();
    longLyrics(out);
    return 0;
}

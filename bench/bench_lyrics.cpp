// Prints the CPU time per second of the now-playing lyric pane while a
// 5-minute track with 80 timed lines (every other one translated) plays
// through the real engine (libmpv, null output): the main thread's and the
// whole process's CPU per second without the pane and with it shown at the
// size it has in a 1280 x 900 window, the difference as a share of one core,
// how often the pane painted and the CPU time of one frame at rest.
// Usage: bench_lyrics [seconds to measure, default 20]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <ctime>

#include "bench_args.h"
#include "music/mpv_player.h"
#include "music/source.h"
#include "pages/now_playing/lyrics.h"
#include "state/app_state.h"
#include "support/playback_bench.h"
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
    return 0;
}

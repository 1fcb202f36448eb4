// Prints the CPU time per second of the open now-playing view while a
// 5-minute track with 80 timed lines plays through the real engine (libmpv,
// null output): the main thread's and the whole process's CPU per second
// with the view closed and with it open in a 1280 x 900 window on the lyrics
// tab, the difference as a share of one core, and how often the view and its
// busiest parts (the lyric pane and the position bar) painted per second.
// Usage: bench_now_playing [seconds to measure, default 20]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <ctime>

#include "bench_args.h"
#include "music/mpv_player.h"
#include "music/source.h"
#include "pages/now_playing/bottom_bar.h"
#include "pages/now_playing/lyrics.h"
#include "pages/now_playing/now_playing_page.h"
#include "pages/now_playing/progress.h"
#include "state/app_state.h"
#include "support/playback_bench.h"
#include "ui/fonts.h"
#include "ui/scrubber.h"

namespace {

using bench::cpuSeconds;
using bench::PaintCounter;
using bench::waitFor;
using bench::waitMs;

constexpr int kTrackSeconds = 300;
constexpr int kLines = 80;
constexpr int kRate = 8000;

struct Figures {
    double thread = 0;
    double process = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    const long seconds = bench::counts(argc, argv, "bench_now_playing [seconds to measure, default 20]", {20}).front();
    QTemporaryDir dir;
    bench::prepareHeadlessRun(dir.path());
    QApplication application(argc, argv);
    MpvPlayer::prepareProcess();
    theme::loadFonts();
    QTextStream out(stdout);
    const int measureMs = int(seconds) * 1000;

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

    const auto measure = [&](const QString& label) {
        const double thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        QElapsedTimer wall;
        wall.start();
        waitMs(measureMs);
        const double elapsed = double(wall.elapsed()) / 1000.0;
        const Figures f{(cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread) / elapsed,
                        (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) / elapsed};
        out << label << ": main thread " << QString::number(f.thread * 1000.0, 'f', 2) << " ms CPU per second, process "
            << QString::number(f.process * 1000.0, 'f', 2) << " ms\n";
        out.flush();
        return f;
    };

    const Figures closed = measure(QStringLiteral("playing, view closed"));

    QWidget window;
    window.resize(1280, 900);
    auto* page = new now_playing::NowPlayingPage(app, &window);
    page->setGeometry(window.rect());
    window.show();
    // Let the entrances and the first cover tone settle before measuring.
    waitMs(1500);
    PaintCounter paints;
    QWidget* bar = page->bottomBar()->progress()->scrubber();
    QList<QWidget*> watched{page, page->pane(), bar};
    for (QWidget* w : watched)
        if (w) w->installEventFilter(&paints);
    const Figures open = measure(QStringLiteral("playing, view open on the lyrics tab"));

    const double secondsMeasured = measureMs / 1000.0;
    out << "the open view costs " << QString::number((open.thread - closed.thread) * 100.0, 'f', 2)
        << " % of one core on the main thread (" << QString::number((open.process - closed.process) * 100.0, 'f', 2)
        << " % for the whole process); goal: under 3 %\n";
    out << "  paints per second: view " << QString::number(paints.counts.value(page) / secondsMeasured, 'f', 1)
        << ", lyric pane " << QString::number(paints.counts.value(page->pane()) / secondsMeasured, 'f', 1)
        << ", position bar " << QString::number(paints.counts.value(bar) / secondsMeasured, 'f', 1) << '\n';
    delete page;
    app.dispose();
    return 0;
}

// Prints the CPU time the process spends per second while a track plays
// through the real engine (libmpv, null output), without and with the mini
// player shown, and how often each segment of the bar repaints per second.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <ctime>

#include "music/mpv_player.h"
#include "music/source.h"
#include "state/app_state.h"
#include "support/playback_bench.h"
#include "ui/lyric_seg.h"
#include "ui/mini_player.h"
#include "ui/mini_segments.h"
#include "ui/now_seg.h"
#include "ui/scrubber.h"
#include "ui/volume_seg.h"

#include "bench_args.h"

namespace {

using bench::cpuSeconds;
using bench::PaintCounter;
using bench::waitFor;
using bench::waitMs;

// Long enough that both measuring runs fall within one playback: they take 4 s each with a 300 ms
// pause between, so about 8.3 s after the start is confirmed.
constexpr int kTrackSeconds = 30;
constexpr int kMeasureMs = 4000;

Lyrics lineEverySecond()
{
    Lyrics lyrics;
    for (int i = 0; i < kTrackSeconds; ++i)
        lyrics.lrc += QStringLiteral("[00:%1.00]Line %2\n").arg(i, 2, 10, QLatin1Char('0')).arg(i);
    return lyrics;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::noArguments(argc, argv, "bench_mini_player");
    QTemporaryDir dir;
    bench::prepareHeadlessRun(dir.path());
    QApplication application(argc, argv);
    MpvPlayer::prepareProcess();
    QTextStream out(stdout);

    AppStateOptions options;
    options.streamDelay = std::chrono::milliseconds(0);
    AppState app(options);
    if (!bench::playTone(app, dir.filePath(QStringLiteral("tone.wav")), kTrackSeconds, 22050, lineEverySecond(),
                         QStringLiteral("Tone")))
        return 1;
    // The position must have moved past 0.3 s as well, so that measuring starts on a track that is
    // advancing and not merely flagged as playing.
    if (!waitFor([&] { return app.playing() && app.position() > 0.3; }, 10000)) {
        out << "the track did not start\n";
        return 1;
    }

    int ticks = 0;
    QObject::connect(&app.positionNotifier(), &DoubleNotifier::changed, &app, [&ticks] { ++ticks; });
    // Returns processor seconds per wall second, dividing by the time really elapsed because the
    // wait can overrun. For example, 0.2 s of CPU over 4.0 s prints 50.0 ms and returns 0.05.
    const auto measure = [&](const QString& label) {
        ticks = 0;
        const double cpu = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        waitMs(kMeasureMs);
        const double seconds = double(wall.elapsed()) / 1000.0;
        const double used = cpuSeconds() - cpu;
        out << label << ": " << QString::number(used * 1000.0 / seconds, 'f', 1) << " ms CPU per second, "
            << QString::number(ticks / seconds, 'f', 1) << " position ticks per second\n";
        out.flush();
        return used / seconds;
    };

    // The baseline has to be taken before the bar is built, since the cost printed later is the
    // difference between the two runs.
    const double bare = measure(QStringLiteral("playing, no bar"));

    QWidget window;
    window.resize(1280, 400);
    auto* bar = new MiniPlayer(app, false, false, &window);
    bar->setGeometry(0, 140, 1280, MiniPlayer::kHeight);
    window.show();
    // Lets the window's first layout and paints pass, so they count neither as CPU time nor as
    // repaints of the second run.
    waitMs(300);

    PaintCounter paints;
    const QList<std::pair<QString, QWidget*>> watched{{QStringLiteral("seek and lyric"), bar->lyricSeg()->scrubber()},
                                                      {QStringLiteral("current track"), bar->nowSeg()},
                                                      {QStringLiteral("transport"), bar->controlsSeg()->play()},
                                                      {QStringLiteral("shuffle"), bar->shuffleSeg()},
                                                      {QStringLiteral("volume"), bar->volumeSeg()},
                                                      {QStringLiteral("bar (under the segments)"), bar}};
    for (const auto& [name, widget] : watched) widget->installEventFilter(&paints);
    const double shown = measure(QStringLiteral("playing, bar shown"));
    out << "the bar costs " << QString::number((shown - bare) * 1000.0, 'f', 1) << " ms CPU per second\n";
    // Paint counts are divided by the nominal 4000 ms, not the elapsed time: 40 paints give 10.0
    // per second.
    for (const auto& [name, widget] : watched)
        out << "  repaints of " << name << ": "
            << QString::number(paints.counts.value(widget) * 1000.0 / kMeasureMs, 'f', 1) << " per second\n";
    // The bar was built on app, so it goes before app is disposed; deleting it also detaches it
    // from window, which then won't delete it again.
    delete bar;
    app.dispose();
    return 0;
}

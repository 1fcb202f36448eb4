// Prints the cost of the library's artist cloud for a big library (5,000
// artists by default): the time to lay the cloud out for one width, the time
// a second page build takes to find the kept layout, and the time to paint
// one frame while the cloud scrolls, a few pixels a frame and in page jumps,
// and how long a new view waits for its layout, made on a worker thread.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <ctime>
#include <vector>

#include "pages/library/artist_cloud.h"
#include "pages/library/cloud.h"
#include "state/app_state.h"
#include "ui/theme.h"

#include "bench_args.h"

namespace {

// Track counts of a real collection: a few artists with many tracks, most
// with one or two.
FrozenList<LibraryArtist> artistsOf(int n)
{
    QList<LibraryArtist> artists;
    artists.reserve(n);
    for (int i = 0; i < n; ++i) {
        LibraryArtist a;
        a.id = QString::number(i);
        a.name = QStringLiteral("Artist number %1").arg(i);
        a.route = QStringLiteral("/artist/@bench/%1").arg(i);
        a.count = std::max(1, 600 / (i + 1));
        artists << a;
    }
    return freeze(artists);
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// The machine's load over the last minute, where the system tells it: on a
// busy machine a frame waits for the processor, which the painting thread's
// CPU time below leaves out.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
    return QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 0);
}

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// The painting thread's own CPU time, which other work on a busy machine
// does not stretch.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    const long count = bench::counts(argc, argv, "bench_library_artists [artists]", {5000})[0];
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    for (const char* name : {"APPDATA", "LOCALAPPDATA", "XDG_CACHE_HOME"}) qputenv(name, dir.path().toUtf8());
    QApplication application(argc, argv);
    QTextStream out(stdout);
    AppState app;

    const QString loadBefore = loadAverage();
    const FrozenList<LibraryArtist> artists = artistsOf(int(count));
    // The library page's body in a 1280 px window: 1208 px right of the rail.
    constexpr int kBodyWidth = 1208;
    constexpr double kCloudWidth = kBodyWidth - 80;
    std::vector<double> layouts;
    for (int run = 0; run < 5; ++run) {
        library::_clouds::clear();
        QElapsedTimer timer;
        timer.start();
        const library::CloudRef cloud = library::_cloud(artists, kCloudWidth);
        layouts.push_back(msSince(timer));
    }
    library::_clouds::clear();
    QElapsedTimer timer;
    timer.start();
    const library::CloudRef cloud = library::_cloud(artists, kCloudWidth);
    const double firstMs = msSince(timer);
    timer.restart();
    for (int i = 0; i < 1000; ++i) (void)library::_cloud(artists, kCloudWidth);
    const double keptUs = msSince(timer);

    // The view of a list without a kept layout: it lays the cloud out on a
    // worker thread while the window's loop keeps turning (each turn timed).
    library::_clouds::clear();
    double viewFirstMs = 0;
    double shownMs = 0;
    double longestTurnMs = 0;
    {
        timer.restart();
        library::ArtistCloud fresh(app, artists);
        fresh.resize(kBodyWidth, 760);
        fresh.show();
        QImage first(fresh.viewport()->size() * 2, QImage::Format_ARGB32_Premultiplied);
        first.setDevicePixelRatio(2);
        fresh.viewport()->render(&first, {}, {}, QWidget::DrawChildren);
        viewFirstMs = msSince(timer);
        QElapsedTimer turn;
        while (fresh.layingOut() && timer.elapsed() < 10000) {
            turn.start();
            QApplication::processEvents();
            longestTurnMs = std::max(longestTurnMs, msSince(turn));
            QThread::msleep(1);
        }
        turn.start();
        fresh.viewport()->render(&first, {}, {}, QWidget::DrawChildren);
        longestTurnMs = std::max(longestTurnMs, msSince(turn));
        shownMs = msSince(timer);
    }

    library::ArtistCloud view(app, artists);
    view.resize(kBodyWidth, 760);
    view.show();
    QApplication::processEvents();
    QWidget* viewport = view.viewport();
    QImage frame(viewport->size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    // The frame's fill stands for the window's background under the cloud:
    // the viewport is drawn over it as it is in the window, not as a window
    // of its own that would fill its background first.
    const auto paintFrame = [&] {
        frame.fill(QColor::fromRgba(theme::P.bg));
        viewport->render(&frame, {}, {}, QWidget::DrawChildren);
    };
    paintFrame();
    // The bubbles fade in when the cloud first shows, most of them still
    // unseen for the first second: the frames are measured at rest.
    timer.restart();
    while (view.fading() && timer.elapsed() < 10000) {
        QApplication::processEvents();
        QThread::msleep(5);
    }

    QScrollBar* bar = view.verticalScrollBar();
    constexpr int kFrames = 3000;
    std::vector<double> times;
    times.reserve(kFrames);
    std::size_t most = 0;
    for (int i = 0; i < kFrames; ++i) {
        bar->setValue(bar->value() + 12);
        timer.restart();
        paintFrame();
        times.push_back(msSince(timer));
        most = std::max(most, view.painted().size());
    }
    // Each jump's frame, then the same place painted again: what the
    // bubbles new to the view cost beyond their painting.
    std::vector<double> jumps;
    std::vector<double> agains;
    std::vector<double> jumpsCpu;
    std::vector<double> againsCpu;
    for (int i = 0; i < 300; ++i) {
        bar->setValue(int((qint64(i) * 48611) % std::max(1, bar->maximum())));
        double cpu = threadCpuMs();
        timer.restart();
        paintFrame();
        jumps.push_back(msSince(timer));
        jumpsCpu.push_back(threadCpuMs() - cpu);
        cpu = threadCpuMs();
        timer.restart();
        paintFrame();
        agains.push_back(msSince(timer));
        againsCpu.push_back(threadCpuMs() - cpu);
    }

    out << "artist cloud, " << count << " artists, cloud width " << kCloudWidth << " px, " << cloud->height
        << " px high; viewport " << viewport->width() << " x " << viewport->height() << " at ratio 2\n";
    out << "layout: first " << firstMs << " ms, median of 5 " << percentile(layouts, 0.5) << " ms, max "
        << percentile(layouts, 1.0) << " ms\n";
    out << "a new view: first paint " << viewFirstMs << " ms, the cloud shown " << shownMs
        << " ms after the start (laid out on a worker); the longest turn of the window's loop meanwhile "
        << longestTurnMs << " ms\n";
    out << "kept layout found again: " << keptUs << " us per look-up\n";
    out << "scrolling 12 px a frame (" << kFrames << " frames): median " << percentile(times, 0.5) << " ms, p99 "
        << percentile(times, 0.99) << " ms, max " << percentile(times, 1.0) << " ms; at most " << most
        << " bubbles painted\n";
    out << "jumping to a new place (300 frames): median " << percentile(jumps, 0.5) << " ms, p99 "
        << percentile(jumps, 0.99) << " ms; the same place again: median " << percentile(agains, 0.5) << " ms, p99 "
        << percentile(agains, 0.99) << " ms\n";
    out << "  as the painting thread's CPU time: a jump median " << percentile(jumpsCpu, 0.5) << " ms, p99 "
        << percentile(jumpsCpu, 0.99) << " ms; the same place again median " << percentile(againsCpu, 0.5)
        << " ms, p99 " << percentile(againsCpu, 0.99) << " ms\n";
    out << "bubble views kept: " << view.viewsKept() << "\n";
    out << "load average over a minute: " << loadBefore << " at the start, " << loadAverage() << " at the end\n";
    return 0;
}

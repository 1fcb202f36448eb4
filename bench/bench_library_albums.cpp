// Prints the cost of the library's albums tab over a library of 2,000 albums
// held in the state (no disk: covers are drawn in memory when asked for):
// the time from making the tab to its first painted frame, the time per frame
// while the shelf springs across 200 albums (each frame steps the animation
// clock by 16 ms and paints the whole tab), and the resident memory the tab
// adds with the covers it decoded.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <QThreadPool>
#include <vector>

#include "pages/library/album_shelf.h"
#include "pages/library/albums_body.h"
#include "support/player_fixture.h"
#include "ui/motion.h"
#include "ui/theme.h"

#include "bench_args.h"
#include "support/drawn_covers_bench.h"

using bench::percentile;

namespace {

constexpr int kAlbums = 2000;
constexpr int kJump = 200;
constexpr int kDefaultSprings = 12;
constexpr int kFrameMs = 16;
constexpr double kRatio = 2;

double residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble();
    return 0;
}

QList<data::Album> makeLibrary()
{
    QList<data::Album> albums;
    albums.reserve(kAlbums);
    const QDate latest(2025, 6, 1);
    for (int i = 0; i < kAlbums; ++i) {
        data::Album a = bench::demoAlbum(i);
        a.spineWidth = 42 + i % 23;
        // A few albums a month, some without a date.
        if (i % 37 != 0) a = a.withReleased(QDateTime(latest.addDays(-i * 9), QTime(12, 0)));
        albums << a;
    }
    return albums;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::prepareDrawnFrames(kRatio);
    QApplication application(argc, argv);
    const int springs = int(bench::counts(argc, argv, "bench_library_albums [springs]", {kDefaultSprings}).front());
    QTextStream out(stdout);

    motion::ManualClock clock;
    motion::setClock(&clock);
    bench::drawCoversInMemory();

    PlayerFixture f;
    const double beforeLibrary = residentKb();
    bench::holdDemoLibrary(*f, makeLibrary());
    const double withLibrary = residentKb();

    QWidget window;
    window.resize(1280, 760);
    window.show();
    QApplication::processEvents();
    QImage frame(window.size() * kRatio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(kRatio);
    const auto paintFrame = [&] {
        frame.fill(QColor::fromRgba(theme::P.bg));
        window.render(&frame);
    };
    // The frame's pages are touched before the clock starts: the first fill
    // of a fresh 15 MiB image is the bench's cost, not the tab's.
    paintFrame();
    const double beforeTab = residentKb();

    QElapsedTimer timer;
    timer.start();
    auto* body = new library::AlbumsBody(*f, &window);
    body->setGeometry(window.rect());
    body->show();
    paintFrame();
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    const int shownAtFirst = body->shelf()->itemCount();

    // The entrance done and the covers in view decoded.
    for (int i = 0; i < 60; ++i) {
        clock.advance(kFrameMs);
        QApplication::processEvents();
    }
    paintFrame();

    std::vector<double> stills;
    for (int i = 0; i < 30; ++i) {
        timer.restart();
        paintFrame();
        stills.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::vector<double> times;
    std::vector<double> steps;
    int target = body->currentIndex();
    for (int spring = 0; spring < springs; ++spring) {
        target += spring % 2 == 0 ? kJump : -kJump / 2;
        body->_goTo(target);
        for (int ms = 0; ms < 640; ms += kFrameMs) {
            timer.restart();
            clock.advance(kFrameMs);
            steps.push_back(double(timer.nsecsElapsed()) / 1e6);
            paintFrame();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            // Covers and palettes arrive between frames, as they would from
            // the decoder threads; the pool's work is not the frame's.
            QThreadPool::globalInstance()->waitForDone(100);
            QApplication::processEvents();
        }
    }
    paintFrame();
    const double afterTab = residentKb();

    double sum = 0;
    for (double t : times) sum += t;
    out << "albums tab, " << kAlbums << " albums in the state, window " << window.width() << " x " << window.height()
        << " at ratio " << kRatio << "\n";
    out << "first paint (tab made, laid out and painted): " << firstMs << " ms, " << shownAtFirst
        << " albums in view\n";
    out << "springing across " << kJump << " albums (" << times.size() << " frames of " << kFrameMs << " ms): mean "
        << sum / double(times.size()) << " ms, p50 " << percentile(times, 0.5) << " ms, p99 " << percentile(times, 0.99)
        << " ms, max " << percentile(times, 1.0) << " ms\n";
    out << "a still frame: p50 " << percentile(stills, 0.5) << " ms; moving the shelf without painting: p50 "
        << percentile(steps, 0.5) << " ms, p99 " << percentile(steps, 0.99) << " ms\n";
    out << "resident memory: the library's records " << (withLibrary - beforeLibrary) / 1024.0
        << " MiB; the tab with its decoded covers " << (afterTab - beforeTab) / 1024.0 << " MiB\n";

    delete body;
    motion::setClock(nullptr);
    return 0;
}

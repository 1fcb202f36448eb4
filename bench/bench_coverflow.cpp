// Prints the cost of the cover flow over a library of 2,000 albums held in
// the state (no disk: covers are drawn in memory when asked for): the time
// from making the page to its first painted frame, and the time per frame
// while the stage springs across 100 covers (each frame steps the animation
// clock by 16 ms and paints the whole page), in a 1280 x 900 window at ratio
// 2, also for a slow drag across the row.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QTextStream>
#include <QThreadPool>
#include <vector>

#include "pages/coverflow/cover_stage.h"
#include "pages/coverflow/coverflow_page.h"
#include "support/player_fixture.h"
#include "ui/motion.h"

#include "bench_args.h"
#include "support/drawn_covers_bench.h"

using bench::percentile;

namespace {

constexpr int kAlbums = 2000;
constexpr int kJump = 100;
constexpr int kDefaultMoves = 8;
constexpr int kFrameMs = 16;
constexpr double kRatio = 2;

QList<data::Album> makeLibrary()
{
    QList<data::Album> albums;
    albums.reserve(kAlbums);
    for (int i = 0; i < kAlbums; ++i) {
        data::Album a = bench::demoAlbum(i);
        albums << a;
    }
    return albums;
}

void summary(QTextStream& out, const char* what, const std::vector<double>& times)
{
    double sum = 0;
    for (double t : times) sum += t;
    out << what << " (" << times.size() << " frames of " << kFrameMs << " ms): mean " << sum / double(times.size())
        << " ms, p50 " << percentile(times, 0.5) << " ms, p99 " << percentile(times, 0.99) << " ms, max "
        << percentile(times, 1.0) << " ms\n";
}

}  // namespace

int main(int argc, char** argv)
{
    bench::prepareDrawnFrames(kRatio);
    QApplication application(argc, argv);
    const int moves = int(bench::counts(argc, argv, "bench_coverflow [moves]", {kDefaultMoves}).front());
    QTextStream out(stdout);

    motion::ManualClock clock;
    motion::setClock(&clock);
    bench::drawCoversInMemory();

    PlayerFixture f;
    bench::holdDemoLibrary(*f, makeLibrary());

    QWidget window;
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    QImage frame(window.size() * kRatio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(kRatio);
    const auto paintFrame = [&] { window.render(&frame); };
    // Covers and palettes arrive between frames, as they would from the
    // decoder threads; the pool's work is not the frame's.
    const auto arrive = [] {
        QThreadPool::globalInstance()->waitForDone(100);
        QApplication::processEvents();
    };

    QElapsedTimer timer;
    timer.start();
    auto* page = new CoverflowPage(*f, Route::coverflow(QStringLiteral("albums")), &window);
    page->setGeometry(window.rect());
    page->show();
    paintFrame();
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    const int builtAtFirst = int(page->stage()->built().size());
    for (int i = 0; i < 20; ++i) {
        clock.advance(kFrameMs);
        arrive();
    }

    std::vector<double> stills;
    for (int i = 0; i < 30; ++i) {
        timer.restart();
        paintFrame();
        stills.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    std::vector<double> springs;
    int target = 0;
    for (int move = 0; move < moves; ++move) {
        target += move % 2 == 0 ? kJump : -kJump / 2;
        page->_goTo(target);
        for (int ms = 0; ms < 640; ms += kFrameMs) {
            timer.restart();
            clock.advance(kFrameMs);
            paintFrame();
            springs.push_back(double(timer.nsecsElapsed()) / 1e6);
            arrive();
        }
    }

    // A slow drag across 100 covers: 12 px a frame at 120 px a cover.
    std::vector<double> drags;
    coverflow::CoverStage* stage = page->stage();
    QPointF at(stage->width() - 10.0, stage->height() / 3.0);
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, stage->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(stage, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    for (int i = 0; i < 1000; ++i) {
        timer.restart();
        clock.advance(kFrameMs);
        at.rx() -= 12;
        if (at.x() < 10) at.rx() += stage->width() - 20;  // the pointer goes round (moves count, not places)
        send(QEvent::MouseMove, Qt::LeftButton);
        paintFrame();
        drags.push_back(double(timer.nsecsElapsed()) / 1e6);
        arrive();
    }
    send(QEvent::MouseButtonRelease, Qt::NoButton);

    out << "cover flow, " << kAlbums << " albums in the state, window " << window.width() << " x " << window.height()
        << " at ratio " << kRatio << "\n";
    out << "first paint (page made, laid out and painted): " << firstMs << " ms, " << builtAtFirst << " covers built\n";
    out << "a still frame: p50 " << percentile(stills, 0.5) << " ms, p99 " << percentile(stills, 0.99) << " ms\n";
    summary(out, "springing across 100 covers", springs);
    summary(out, "dragging across the row", drags);
    out << "ended on cover " << page->index() << "\n";

    delete page;
    motion::setClock(nullptr);
    return 0;
}

// Prints the cost of painting squircles with cached shadows and of one frame
// of an animated value.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTextStream>

#include "ui/motion.h"
#include "ui/squircle.h"
#include "ui/theme.h"

#include "bench_args.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::noArguments(argc, argv, "bench_theme");
    QTextStream out(stdout);

    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(theme::P.bg));
    const theme::Squircle card = theme::squircle(14)
                                     .fill(QColor(0xFF17171A))
                                     .outline(theme::Side(theme::wa(0.08)))
                                     .shadow(theme::BoxShadow(theme::ba(0.5), QPointF(0, 12), 32));
    constexpr int kBoxes = 1000;
    // Each box's shadow is blurred anew (the cache emptied before each box),
    // as every box would cost without the cache; then every box finds it.
    const auto paintAll = [&](bool cached) {
        QPainter p(&image);
        for (int i = 0; i < kBoxes; ++i) {
            if (!cached) QPixmapCache::clear();
            card.paint(p, QRectF((i % 40) * 40, (i / 40) * 40, 160, 120));
        }
    };
    QElapsedTimer timer;
    timer.start();
    paintAll(false);
    const double uncached = double(timer.nsecsElapsed());
    constexpr int kRounds = 5;
    paintAll(true);  // fills the cache
    timer.restart();
    for (int i = 0; i < kRounds; ++i) paintAll(true);
    const double cached = double(timer.nsecsElapsed()) / kRounds;
    out << kBoxes << " squircles with shadows: each blurring its shadow " << uncached / 1e6
        << " ms, with the cached shadow " << cached / 1e6 << " ms (" << cached / kBoxes / 1e3 << " us each)\n";

    motion::ManualClock clock;
    motion::setClock(&clock);
    QWidget owner;
    int changes = 0;
    motion::AnimatedValue<QColor> value(&owner, QColor(0, 0, 0), [&] { ++changes; });
    constexpr int kFrames = 100000;
    timer.restart();
    for (int i = 0; i < kFrames; ++i) {
        if (!value.running())
            value.animateTo(i % 2 ? QColor(0, 0, 0) : QColor(255, 255, 255), 1000000, SpringCurve{0.3});
        clock.advance(1);
    }
    out << "one AnimatedValue<QColor> frame: " << double(timer.nsecsElapsed()) / kFrames << " ns (" << changes
        << " changes)\n";
    motion::setClock(nullptr);
    return 0;
}

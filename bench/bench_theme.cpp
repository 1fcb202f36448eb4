// Prints the cost of painting squircles with cached shadows and of one frame
// of an animated value.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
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
    const auto paintAll = [&] {
        QPainter p(&image);
        for (int i = 0; i < 1000; ++i) card.paint(p, QRectF((i % 40) * 40, (i / 40) * 40, 160, 120));
    };
    QElapsedTimer timer;
    timer.start();
    paintAll();  // fills the caches
    const qint64 first = timer.nsecsElapsed();
    constexpr int kRounds = 5;
    timer.restart();
    for (int i = 0; i < kRounds; ++i) paintAll();
    const double cached = double(timer.nsecsElapsed()) / kRounds;
    out << "1000 squircles with shadows: first " << first / 1e6 << " ms, cached " << cached / 1e6 << " ms ("
        << cached / 1000 / 1e3 << " us each)\n";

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

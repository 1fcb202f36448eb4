// Time to find the palette of a large cover: one pass over the pixels plus
// two over the colour cells.
#include <QByteArray>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

#include "covers/cover_palette.h"

#include "bench_args.h"

int main(int argc, char** argv)
{
    bench::noArguments(argc, argv, "bench_cover_palette");
    constexpr int side = 3000;
    QByteArray pixels(qsizetype(side) * side * 4, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (qsizetype i = 0; i < pixels.size(); i += 4) {
        const quint32 value = random.generate();
        pixels[i] = char(value);
        pixels[i + 1] = char(value >> 8);
        pixels[i + 2] = char(value >> 16);
        pixels[i + 3] = char(0xFF);
    }
    constexpr int rounds = 5;
    QElapsedTimer timer;
    timer.start();
    int red = 0;
    for (int i = 0; i < rounds; ++i) red += CoverPalette::fromPixels(pixels).seed.red();
    const double ms = double(timer.nsecsElapsed()) / 1e6 / rounds;
    std::printf("CoverPalette::fromPixels %dx%d: %.1f ms per cover\n", side, side, ms);
    return red < 0;
}

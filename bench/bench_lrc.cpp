// Merging a translation whose stamps never match the lyrics exactly: every
// line takes the near-time lookup. Then one line that carries many time
// stamps, and one of many word stamps: the parse grows linearly with them.
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "music/lrc.h"

#include "bench_args.h"

namespace {

QString stamp(qint64 ms)
{
    return QStringLiteral("[%1:%2.%3]")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// One merge of `count` lines whose translation stamps lie `offsetMs` after theirs.
double mergeMs(int count, qint64 offsetMs)
{
    QStringList lyrics;
    QStringList translation;
    for (qint64 i = 0; i < count; ++i) {
        lyrics.append(stamp(i * 1000) + QStringLiteral("line %1").arg(i));
        translation.append(stamp(i * 1000 + offsetMs) + QStringLiteral("translation %1").arg(i));
    }
    const Lyrics record{lyrics.join(u'\n'), translation.join(u'\n'), {}};
    QElapsedTimer timer;
    timer.start();
    const QList<LyricLine> lines = lrc::lyricLines(record);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (lines.size() != count) std::printf("unexpected line count %lld\n", qlonglong(lines.size()));
    return ms;
}

// One parse of a line with `count` time stamps (or, with words, one stamp
// followed by `count` word stamps).
double oneLineMs(int count, bool words)
{
    QString line;
    line.reserve(qsizetype(count) * 11 + 16);
    if (words) line += stamp(0);
    for (qint64 i = 0; i < count; ++i) {
        if (words)
            line += stamp(i * 10).replace(u'[', u'<').replace(u']', u'>') + u'w';
        else
            line += stamp(i * 10);
    }
    line += QStringLiteral("text");
    QElapsedTimer timer;
    timer.start();
    const QList<LyricLine> lines = lrc::parseLrc(line);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const qsizetype expected = words ? 1 : count;
    if (lines.size() != expected) std::printf("unexpected line count %lld\n", qlonglong(lines.size()));
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = int(bench::counts(argc, argv, "bench_lrc [lines]", {50000}).front());
    std::printf("lyricLines, %d lines, every translation 50 ms off:  %.1f ms\n", count, mergeMs(count, 50));
    std::printf("lyricLines, %d lines, every translation 500 ms off: %.1f ms\n", count, mergeMs(count, 500));
    for (const int stamps : {10'000, 100'000, 1'000'000})
        std::printf("parseLrc, one line of %7d time stamps: %8.1f ms\n", stamps, oneLineMs(stamps, false));
    for (const int stamps : {10'000, 100'000, 1'000'000})
        std::printf("parseLrc, one line of %7d word stamps: %8.1f ms\n", stamps, oneLineMs(stamps, true));
    return 0;
}

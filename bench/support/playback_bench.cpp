#include "playback_bench.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "music/local/library_paths.h"

namespace bench {

ToneSource::ToneSource(QString file, Lyrics lyrics) : file_(std::move(file)), lyrics_(std::move(lyrics)) {}

SourceInfo ToneSource::info() const
{
    return SourceInfo{QStringLiteral("bench"), QStringLiteral("Bench"), QStringLiteral("1.0"), {}, {}};
}

QSet<QString> ToneSource::ops() const { return {QStringLiteral("stream"), QStringLiteral("lyrics")}; }
QCoro::Task<Browse> ToneSource::home() { co_return Browse{}; }
QCoro::Task<SearchResult> ToneSource::search(QString, SearchKind, qint64) { co_return SearchResult{}; }
QCoro::Task<SearchResult> ToneSource::library(SearchKind, qint64) { co_return SearchResult{}; }
QCoro::Task<AlbumPage> ToneSource::album(QString) { co_return AlbumPage{}; }
QCoro::Task<ArtistPage> ToneSource::artist(QString) { co_return ArtistPage{}; }
QCoro::Task<Lyrics> ToneSource::lyrics(QString) { co_return lyrics_; }

QCoro::Task<AudioStream> ToneSource::stream(QString)
{
    AudioStream stream;
    stream.url = local::fileUri(file_);
    stream.type = QStringLiteral("wav");
    co_return stream;
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        waitMs(20);
    }
    return true;
}

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace bench

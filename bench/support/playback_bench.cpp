/*
 * Plays a generated tone through the program's own playback path and gives benchmarks the means to
 * wait and to read CPU time meanwhile. playTone writes the WAV file, registers a ToneSource for it
 * and asks the state to play a track that names this source; stream and lyrics then answer from
 * what the source was built with. The waits run nested event loops, so timers and painting go on
 * while a benchmark waits.
 */
#include "playback_bench.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "music/local/library_paths.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/wav_file.h"

namespace bench {

namespace {

// 83456 ms becomes [01:23.45]: the hundredths are cut, not rounded.
QString lrcStamp(qint64 ms)
{
    return QStringLiteral("[%1:%2.%3]")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 10 % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

void prepareHeadlessRun(const QString& home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("MELVANTO_AUDIO_OUTPUT")) qputenv("MELVANTO_AUDIO_OUTPUT", "null");
    // Unlike the two settings above, these replace whatever the caller's environment held, so the
    // run stays out of the user's own folders.
    for (const char* name : {"APPDATA", "LOCALAPPDATA", "XDG_CACHE_HOME"}) qputenv(name, home.toUtf8());
}

Lyrics timedLyrics(int trackSeconds, int lines)
{
    Lyrics lyrics;
    // `lines` must be above zero. For 240 seconds and 100 lines the step is 2400 ms, which puts
    // the lines at 500, 2900, 5300 ms and so on.
    const qint64 step = qint64(trackSeconds) * 1000 / lines;
    for (int i = 0; i < lines; ++i) {
        const qint64 at = 500 + i * step;
        lyrics.lrc += lrcStamp(at) + QStringLiteral("Line %1 of the long song, with a few more words in it\n").arg(i);
        // A translation carries the same stamp as its line, which is what pairs the two texts.
        if (i % 2 == 0) lyrics.translation += lrcStamp(at) + QStringLiteral("第%1行的译文，稍长一些\n").arg(i);
    }
    return lyrics;
}

ToneSource::ToneSource(QString file, Lyrics lyrics) : file_(std::move(file)), lyrics_(std::move(lyrics)) {}

SourceInfo ToneSource::info() const
{
    // The first field is the id that playTone writes into Track::source; the two have to stay
    // equal.
    return SourceInfo{QStringLiteral("bench"), QStringLiteral("Bench"), QStringLiteral("1.0"), {}, {}};
}

// Only these two operations are offered; the browsing and search methods below just return empty
// results.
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

bool playTone(AppState& app, const QString& path, int seconds, int sampleRate, Lyrics lyrics, const QString& name)
{
    if (!writeWav(path, seconds * 1000, sampleRate, 1, 220.0)) return false;
    // The source is registered before playList, since the track refers to it only by its id.
    internals(app).sources.add(std::make_shared<ToneSource>(path, std::move(lyrics)));
    Track track;
    track.id = QStringLiteral("1");
    track.name = name;
    track.source = QStringLiteral("bench");
    track.duration = seconds * 1000;
    app.playList({data::Track::of(track)});
    return true;
}

void waitMs(int ms)
{
    QEventLoop loop;
    // The loop is the timer's context object, so a timer still pending when the loop is destroyed
    // cannot call into it.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the first wait, so one that already holds returns at once.
    // After that it is tested about every 20 ms, and a timeout can be noticed that much late.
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

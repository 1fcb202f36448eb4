#include <QCoroFuture>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/async.h"
#include "core/future_result.h"
#include "core/lifetime.h"
#include "core/step_probe.h"
#include "core/text_cut.h"
#include "music/lrc.h"
#include "state/app_state.h"
#include "state/lyric_limits.h"

// The lyric lines of the current track: taken from the data cache at once
// when they are there and small, else loaded once per track, big ones parsed
// on a worker thread. A failure gives the track no lines, and they are not asked
// again while it stays current.

namespace {
const QString kLyrics = QStringLiteral("lyrics");

// Lyrics of a usual song (a few KiB, some dozens of lines) are parsed on the
// spot, so cached ones show in the first frame of a track change; bigger ones
// go to a worker thread, so that no lyrics hold up the main loop.
constexpr qsizetype kParsedOnTheSpotChars = 64 * 1024;
constexpr qsizetype kParsedOnTheSpotLines = 1000;

bool quickToParse(const Lyrics& lyrics)
{
    return lyrics.lrc.size() + lyrics.translation.size() <= kParsedOnTheSpotChars &&
           lyrics.lines.size() <= kParsedOnTheSpotLines;
}

// The lines, or nothing when the LRC text is malformed.
std::optional<QList<data::LyricLine>> parsedOrNothing(const Lyrics& lyrics)
{
    try {
        return AppState::_parseLyrics(lyrics);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The lyrics are asked again when the track plays; a failed prefetch is no news.
QCoro::Task<void> withoutFailure(QCoro::Task<Lyrics> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception&) {}
}
}  // namespace

bool AppState::sourceCan(const QString& sourceId, const QString& op) const
{
    const std::shared_ptr<Source> source = sources_.get(sourceId);
    return source && source->can(op);
}

QList<data::LyricLine> AppState::lyricLines() const
{
    if (lyricsKey_ && *lyricsKey_ == track().key()) return loadedLyrics_;
    return {};
}

bool AppState::lyricsLoading() const
{
    const data::Track t = track();
    if (lyricsKey_ && *lyricsKey_ == t.key()) return false;
    return t.track && sourceCan(t.track->source, kLyrics);
}

qsizetype AppState::lyricIndex() const
{
    const QList<data::LyricLine> lines = lyricLines();
    const qint64 p = std::llround(position() * 1000.0);
    // The first line that starts after p; the one before it is playing.
    const auto after = std::upper_bound(lines.cbegin(), lines.cend(), p,
                                        [](qint64 ms, const data::LyricLine& line) { return ms < line.start; });
    return std::max<qsizetype>(after - lines.cbegin() - 1, 0);
}

void AppState::seekLyric(qsizetype i)
{
    const QList<data::LyricLine> lines = lyricLines();
    if (i < 0 || i >= lines.size()) return;
    const qint64 duration = track().seconds;
    seek(duration > 0 ? double(lines.at(i).start) / 1000.0 / double(duration) : 0.0);
}

QList<data::LyricLine> AppState::_parseLyrics(const Lyrics& lyrics)
{
    probe::step("lyrics: parse");
    QList<data::LyricLine> lines;
    for (const LyricLine& line : lrc::lyricLines(lyrics)) {
        if (line.text.isEmpty()) continue;
        lines << data::LyricLine{text_cut::cut(line.text, kMaxLyricLineChars),
                                 text_cut::cut(line.translation, kMaxLyricLineChars), line.start};
    }
    return lines;
}

bool AppState::_applyCachedLyrics(const data::Track& t)
{
    if (!t.track || lyricsKey_ == t.key() || !sourceCan(t.track->source, kLyrics)) return false;
    const std::optional<Lyrics> cached = peekData(DataReq<>::lyrics(t.track->source, t.track->id));
    if (!cached || !quickToParse(*cached)) return false;
    std::optional<QList<data::LyricLine>> lines = parsedOrNothing(*cached);
    if (!lines) return false;
    loadedLyrics_ = std::move(*lines);
    lyricsKey_ = t.key();
    return true;
}

void AppState::_prefetchLyrics(const Track& t)
{
    if (!sourceCan(t.source, kLyrics)) return;
    const DataReq<Lyrics> request = DataReq<>::lyrics(t.source, t.id);
    if (peekData(request)) return;
    async::start(withoutFailure(loadData(request)), QStringLiteral("play: "));
}

void AppState::_loadLyrics(const data::Track& t)
{
    if (!t.track || lyricsKey_ == t.key()) return;
    async::start(loadLyrics(t), QStringLiteral("lyrics: "));
}

QCoro::Task<void> AppState::loadLyrics(data::Track t)
{
    if (_applyCachedLyrics(t)) {
        notifyListeners(StateArea::lyrics);
        co_return;
    }
    const lifetime::Guard alive(this, &AppState::disposed);
    const QString key = t.key();
    Lyrics lyrics;
    try {
        if (sourceCan(t.track->source, kLyrics)) {
            QCoro::Task<Lyrics> load = getData(DataReq<>::lyrics(t.track->source, t.track->id));
            lyrics = co_await std::move(load);
        }
    } catch (const std::exception&) {
        // Below: the track gets no lines.
    }
    co_await alive;
    if (track().key() != key) co_return;
    std::optional<QList<data::LyricLine>> parsed;
    if (quickToParse(lyrics)) {
        parsed = parsedOrNothing(lyrics);
    } else {
        QCoro::Task<std::optional<QList<data::LyricLine>>> parsing =
            async::takeResult(QtConcurrent::run(parsedOrNothing, std::move(lyrics)));
        parsed = co_await std::move(parsing);
        co_await alive;
        if (track().key() != key) co_return;
    }
    const QList<data::LyricLine> lines = parsed.value_or(QList<data::LyricLine>());
    loadedLyrics_ = lines;
    lyricsKey_ = key;
    notifyListeners(StateArea::lyrics);
}

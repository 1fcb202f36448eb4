#include "core/async.h"
#include "core/lifetime.h"
#include "state/app_state.h"

// Getting the next track ready while the current one plays: its stream is
// fetched ahead (and kept for a while, since stream addresses expire), its
// audio download starts and its lyrics are fetched, so the switch to it needs
// no source call.

namespace {

// The lyrics are asked again when the track plays; a failed prefetch is no news.
QCoro::Task<void> withoutFailure(QCoro::Task<Lyrics> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception&) {}
}

}  // namespace

std::optional<data::Track> AppState::_nextTrack() const
{
    if (queue.isEmpty()) return std::nullopt;
    if (index + 1 < queue.size()) return queue.at(std::max<qint64>(index + 1, 0));
    if (repeat && queue.size() > 1) return queue.first();
    return std::nullopt;
}

void AppState::_schedulePreloadNext()
{
    preloadTimer.stop();
    preloadTarget_.reset();
    // While paused, a running preload download and a preloaded stream stay.
    if (!playing) return;
    const std::optional<data::Track> n = _nextTrack();
    if (n && n->track && n->key() != track().key()) {
        preloadTarget_ = n;
        preloadTimer.start();
    } else {
        _cancelPreload();
    }
}

QCoro::Task<void> AppState::_preloadNext(data::Track n)
{
    const lifetime::Guard alive(this, &AppState::disposed);
    const QString key = n.key();
    const auto stillNext = [this, &key] {
        const std::optional<data::Track> next = _nextTrack();
        return next && next->key() == key;
    };
    if (disposed_ || !playing || !n.track || !stillNext()) co_return;
    preloadKey = key;
    prefetchLyrics(*n.track);

    const std::optional<QString> audioKey = audioCacheKey(*n.track);
    if (!audioKey) co_return;
    // Preloading is only a head start: whatever fails here is tried again
    // when the track is played.
    try {
        QCoro::Task<std::optional<AudioStream>> lookup = audioCache->get(*audioKey);
        const std::optional<AudioStream> onDisk = co_await std::move(lookup);
        co_await alive;
        if (onDisk || preloadKey != key || !stillNext()) co_return;
        if (preloaded && preloaded->trackKey == key && isFresh(*preloaded)) co_return;

        QCoro::Task<AudioStream> request = sources.stream(*n.track);
        const AudioStream stream = co_await std::move(request);
        co_await alive;
        if (preloadKey != key || !stillNext()) co_return;
        preloaded = PreloadedStream{now(), key, n.track->source, stream};
        if (!AudioDiskCache::isCacheable(stream)) co_return;
        if (preloadCacheKey && preloadCacheKey != audioKey && preloadCacheKey != cachingKey)
            audioCache->cancel(*preloadCacheKey);
        preloadCacheKey = audioKey;
        QCoro::Task<void> download = audioCache->cache(*audioKey, stream);
        co_await std::move(download);
        if (alive && preloadCacheKey == audioKey) preloadCacheKey.reset();
    } catch (const std::exception&) {}
}

void AppState::prefetchLyrics(const Track& t)
{
    const std::shared_ptr<Source> source = sources.get(t.source);
    if (!source || !source->can(QStringLiteral("lyrics"))) return;
    const DataReq<Lyrics> request = DataReq<>::lyrics(t.source, t.id);
    if (peekData(request)) return;
    async::start(withoutFailure(loadData(request)), QStringLiteral("play: "));
}

std::optional<AudioStream> AppState::_takePreloadedStream(const QString& trackKey)
{
    if (!preloaded || preloaded->trackKey != trackKey) return std::nullopt;
    const PreloadedStream taken = *std::exchange(preloaded, std::nullopt);
    if (!isFresh(taken)) return std::nullopt;
    return taken.stream;
}

bool AppState::isFresh(const PreloadedStream& stream) const
{
    return stream.obtained.msecsTo(now()) < options_.preloadMaxAge.count();
}

void AppState::_cancelPreload(const std::optional<QString>& keepAudioKey)
{
    preloadTimer.stop();
    preloadTarget_.reset();
    preloadKey.reset();
    if (preloadCacheKey && preloadCacheKey != keepAudioKey && preloadCacheKey != cachingKey)
        audioCache->cancel(*preloadCacheKey);
    preloadCacheKey.reset();
}

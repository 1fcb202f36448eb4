#include <QPointer>

#include "state.h"

// Getting the next track ready while the current one plays: its stream is
// fetched ahead (and kept for a while, since stream addresses expire) and its
// audio download starts, so the switch to it needs no source call.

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
    QPointer<AppState> self(this);
    const QString key = n.key();
    const auto stillNext = [this, &key] {
        const std::optional<data::Track> next = _nextTrack();
        return next && next->key() == key;
    };
    if (disposed_ || !playing || !n.track || !stillNext()) co_return;
    preloadKey = key;

    const std::optional<QString> audioKey = audioCacheKey(*n.track);
    if (!audioKey) co_return;
    // Preloading is only a head start: whatever fails here is tried again
    // when the track is played.
    try {
        const std::optional<AudioStream> onDisk = co_await audioCache->get(*audioKey);
        if (!self || disposed_ || onDisk || preloadKey != key || !stillNext()) co_return;
        if (preloaded && preloaded->trackKey == key && preloaded->obtained.msecsTo(now()) < options_.preloadMaxAge.count())
            co_return;

        const AudioStream stream = co_await sources.stream(*n.track);
        if (!self || disposed_ || preloadKey != key || !stillNext()) co_return;
        preloaded = PreloadedStream{now(), key, n.track->source, stream};
        if (!AudioDiskCache::isCacheable(stream)) co_return;
        if (preloadCacheKey && preloadCacheKey != audioKey && preloadCacheKey != cachingKey)
            audioCache->cancel(*preloadCacheKey);
        preloadCacheKey = audioKey;
        co_await audioCache->cache(*audioKey, stream);
        if (self && preloadCacheKey == audioKey) preloadCacheKey.reset();
    } catch (const std::exception&) {
    }
}

std::optional<AudioStream> AppState::_takePreloadedStream(const QString& trackKey)
{
    if (!preloaded || preloaded->trackKey != trackKey) return std::nullopt;
    const PreloadedStream taken = *std::exchange(preloaded, std::nullopt);
    if (taken.obtained.msecsTo(now()) < options_.preloadMaxAge.count()) return taken.stream;
    return std::nullopt;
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

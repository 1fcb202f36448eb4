#include "cache/audio_cache.h"
#include "core/async.h"
#include "core/lifetime.h"
#include "state/player.h"

// Getting the next track ready while the current one plays: its stream is
// fetched ahead (and kept for a while, since stream addresses expire), its
// audio download starts and its lyrics are fetched, so the switch to it needs
// no source call.

std::optional<data::Track> Player::_nextTrack() const
{
    if (queue_.isEmpty()) return std::nullopt;
    if (index_ + 1 < queue_.size()) return queue_.at(std::max<qint64>(index_ + 1, 0));
    if (repeat_ && queue_.size() > 1) return queue_.first();
    return std::nullopt;
}

void Player::_schedulePreloadNext()
{
    preloadTimer_.stop();
    preloadTarget_.reset();
    // While paused, a running preload download and a preloaded stream stay.
    if (!playing_) return;
    const std::optional<data::Track> n = _nextTrack();
    if (n && n->track && n->key() != track().key()) {
        preloadTarget_ = n;
        preloadTimer_.start();
    } else {
        _cancelPreload();
    }
}

QCoro::Task<void> Player::_preloadNext(data::Track n)
{
    const lifetime::Guard alive(this, &Player::disposed);
    const QString key = n.key();
    const auto stillNext = [this, &key] {
        const std::optional<data::Track> next = _nextTrack();
        return next && next->key() == key;
    };
    if (disposed_ || !playing_ || !n.track || !stillNext()) co_return;
    preloadKey_ = key;
    host_._prefetchLyrics(*n.track);

    const std::optional<QString> audioKey = audioCacheKey(*n.track);
    if (!audioKey) co_return;
    // Preloading is only a head start: whatever fails here is tried again
    // when the track is played.
    try {
        QCoro::Task<std::optional<AudioStream>> lookup = audioCache_.get(*audioKey);
        const std::optional<AudioStream> onDisk = co_await std::move(lookup);
        co_await alive;
        if (onDisk || preloadKey_ != key || !stillNext()) co_return;
        if (preloaded_ && preloaded_->trackKey == key && isFresh(*preloaded_)) co_return;

        QCoro::Task<AudioStream> request = sources_.stream(*n.track);
        const AudioStream stream = co_await std::move(request);
        co_await alive;
        if (preloadKey_ != key || !stillNext()) co_return;
        preloaded_ = PreloadedStream{now(), key, n.track->source, stream};
        if (!AudioDiskCache::isCacheable(stream)) co_return;
        if (preloadCacheKey_ && preloadCacheKey_ != audioKey && preloadCacheKey_ != cachingKey_)
            audioCache_.cancel(*preloadCacheKey_);
        preloadCacheKey_ = audioKey;
        QCoro::Task<void> download = audioCache_.cache(*audioKey, stream);
        co_await std::move(download);
        if (alive && preloadCacheKey_ == audioKey) preloadCacheKey_.reset();
    } catch (const std::exception&) {}
}

std::optional<AudioStream> Player::_takePreloadedStream(const QString& trackKey)
{
    if (!preloaded_ || preloaded_->trackKey != trackKey) return std::nullopt;
    const PreloadedStream taken = *std::exchange(preloaded_, std::nullopt);
    if (!isFresh(taken)) return std::nullopt;
    return taken.stream;
}

bool Player::isFresh(const PreloadedStream& stream) const
{
    return stream.obtained.msecsTo(now()) < options_.preloadMaxAge.count();
}

void Player::_cancelPreload(const std::optional<QString>& keepAudioKey)
{
    preloadTimer_.stop();
    preloadTarget_.reset();
    preloadKey_.reset();
    if (preloadCacheKey_ && preloadCacheKey_ != keepAudioKey && preloadCacheKey_ != cachingKey_)
        audioCache_.cancel(*preloadCacheKey_);
    preloadCacheKey_.reset();
}

void Player::dropPreloads(const std::optional<QString>& sourceId)
{
    if (!sourceId) {
        _cancelPreload();
        preloaded_.reset();
        return;
    }
    if (preloaded_ && preloaded_->sourceId == *sourceId) preloaded_.reset();
    if (preloadCacheKey_ && preloadCacheKey_->startsWith(*sourceId + u'@')) _cancelPreload();
}

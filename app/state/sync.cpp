#include <QDebug>

#include "cache/audio_cache.h"
#include "core/analytics_events.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "music/player_error.h"
#include "music/source.h"
#include "net/stream_gate.h"
#include "state/player.h"

// Bringing the audio engine to the current queue item: find a stream (audio
// disk cache, preloaded stream or the track's source), open it, report the
// play, keep a copy on disk and get the next track ready.
//
// Runs are started and never awaited; several may be under way at once.
// Every run that takes up a track gets a number of its own, and every run
// checks after each wait that its number is still the latest: a run the user
// has overtaken (even by coming back to the same track) ends silently. What
// the engine reports while a run waits (loaded, positions, the end) is
// handled at once in engine.cpp, not when the run resumes.

namespace {

// Seconds; a remembered position below this opens the track at its start,
// while a place the user asked for is always where it starts.
constexpr double kMinStartOffset = 0.5;

}  // namespace

std::optional<QString> Player::audioCacheKey(const Track& t) const
{
    if (t.source == kLocalSourceId) return std::nullopt;
    return host_.cacheSpace(t.source) + u'/' + t.id;
}

bool Player::_real() const { return !queue_.isEmpty() && track().track.has_value(); }

bool Player::_engineOnTrack() const { return _real() && engineKey_ == track().key(); }

QCoro::Task<void> Player::_sync()
{
    if (disposed_) co_return;
    const lifetime::Guard alive(this, &Player::disposed);

    _topUpStation();
    const data::Track t = track();
    if (!t.track) {
        _stopEngine();
        co_return;
    }
    const QString key = t.key();

    if (syncKey_ == key) {
        // Without an engine the run that took up this track is still on its
        // way, and opens it in the play state wanted then.
        if (!engine_) co_return;
        QCoro::Task<void> command = playing_ ? engine_->play() : engine_->pause();
        co_await std::move(command);
        co_await alive;
        if (playing_) _schedulePreloadNext();
        co_return;
    }

    const quint64 run = ++syncRun_;
    const auto movedOn = [&alive, this, run] { return !alive || syncRun_ != run; };
    syncKey_ = key;
    scrubbing_ = false;
    openingRun_.reset();
    seekOnLoad_.reset();
    if (host_._applyCachedLyrics(t)) notify(StateArea::lyrics);
    if (engineKey_) {
        engineKey_.reset();
        if (engine_) async::start(engine_->stop(), QStringLiteral("player: "));
    }

    const Track model = *t.track;
    const QString sourceId = model.source;
    const std::optional<QString> audioKey = audioCacheKey(model);
    if (cachingKey_ && cachingKey_ != audioKey) {
        audioCache_.cancel(*cachingKey_);
        cachingKey_.reset();
    }
    if (audioKey && audioKey == preloadCacheKey_) {
        // The running preload download is this very track's: it becomes the
        // current track's download.
        cachingKey_ = audioKey;
        preloadCacheKey_.reset();
        preloadTimer_.stop();
        preloadTarget_.reset();
        preloadKey_.reset();
    } else {
        _cancelPreload(audioKey);
    }

    std::optional<AudioStream> cached;
    if (audioKey) {
        QCoro::Task<std::optional<AudioStream>> lookup = audioCache_.get(*audioKey);
        cached = co_await std::move(lookup);
        if (movedOn()) co_return;
    }
    std::optional<AudioStream> preloadedStream;
    if (!cached) preloadedStream = _takePreloadedStream(key);
    if (sourceId != kLocalSourceId && !cached && !preloadedStream) {
        // Quick skipping: only the track the user stays on asks its source.
        QCoro::Task<void> delay =
            options_.streamDelayWait ? options_.streamDelayWait() : syncDelays_.sleepFor(options_.streamDelay);
        co_await std::move(delay);
        if (movedOn()) co_return;
    }
    host_._loadLyrics(t);

    try {
        AudioStream stream;
        if (cached) {
            stream = *cached;
        } else if (preloadedStream) {
            stream = *preloadedStream;
        } else {
            QCoro::Task<AudioStream> request = sources_.stream(model);
            stream = co_await std::move(request);
            if (movedOn()) co_return;
        }
        AudioBackend* made = nullptr;
        try {
            QCoro::Task<AudioBackend*> starting = _startedEngine();
            made = co_await std::move(starting);
        } catch (const PlayerError& error) {
            // No audio output at all (libmpv missing or broken): said as it is.
            qDebug().noquote() << QStringLiteral("play: ") + errorText(error);
            if (!movedOn()) failSync(t, l10n::L().toastPlaybackError(error.message()));
            co_return;
        }
        if (movedOn()) co_return;
        AudioBackend& eng = *made;
        std::optional<AudioBackend::Duration> start;
        const bool startAsked = std::exchange(startAskedOn_, std::nullopt) == track().entry;
        if (position() > (startAsked ? 0.0 : kMinStartOffset)) start = engineTime(position());
        heldStream_ = PreloadedStream{now(), key, sourceId, stream};
        // The engine reports the load (handleEngineLoaded) in the turn it
        // learns of it, which may come before this run resumes.
        openingRun_ = run;
        QCoro::Task<void> opening = eng.open(stream, playing_, start);
        co_await std::move(opening);
        if (movedOn()) co_return;
        if (openingRun_ == run) handleEngineLoaded();

        if (playing_) {
            analytics::event(QStringLiteral("play"), {{QStringLiteral("music_source"), sourceId},
                                                      {QStringLiteral("from_cache"),
                                                       cached ? QStringLiteral("true") : QStringLiteral("false")}});
        }
        if (!cached && audioKey && AudioDiskCache::isCacheable(stream)) {
            cachingKey_ = audioKey;
            // The download never fails; a broken one is simply not kept.
            async::start(audioCache_.cache(*audioKey, stream), QStringLiteral("audio cache: "));
        }
        if (playing_) _schedulePreloadNext();
    } catch (const SourceError& error) {
        if (!movedOn()) failSync(t, error.message());
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("play: ") + errorText(error);
        // A request of the stream the gate refused is why it did not open.
        const QString refusal = net::StreamGate::programRefusal();
        if (!movedOn()) failSync(t, refusal.isEmpty() ? QString() : l10n::L().toastPlaybackError(refusal));
    }
}

// Playback stops on the track that failed; the next play tries it again.
void Player::failSync(const data::Track& t, const QString& message)
{
    syncKey_.reset();
    openingRun_.reset();
    seekOnLoad_.reset();
    playing_ = false;
    misc::showToast(message.isEmpty() ? l10n::L().toastCannotPlayTrack(t.name) : message);
    notify(StateArea::playback);
}

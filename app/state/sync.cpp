#include <QDebug>

#include "core/analytics_events.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "music/player_error.h"
#include "music/source.h"
#include "net/stream_gate.h"
#include "state/app_state.h"

// Bringing the audio engine to the current queue item: find a stream (audio
// disk cache, preloaded stream or the track's source), open it, report the
// play, keep a copy on disk and get the next track ready.
//
// Runs are started and never awaited; several may be under way at once.
// syncKey names the track the latest run took up, and every run checks it
// after each wait: a run whose track is no longer that one ends silently.

namespace {

constexpr double kMinStartOffset = 0.5;  // seconds; below this a track opens at its start

}  // namespace

std::optional<QString> AppState::audioCacheKey(const Track& t) const
{
    if (t.source == kLocalSourceId) return std::nullopt;
    return cacheSpace(t.source) + u'/' + t.id;
}

bool AppState::_real() const { return !queue_.isEmpty() && track().track.has_value(); }

bool AppState::_engineOnTrack() const { return _real() && engineKey_ == track().key(); }

QCoro::Task<void> AppState::_sync()
{
    if (disposed_) co_return;
    const lifetime::Guard alive(this, &AppState::disposed);

    _topUpStation();
    const data::Track t = track();
    if (!t.track) {
        _stopEngine();
        co_return;
    }
    const QString key = t.key();
    const auto movedOn = [&alive, this, &key] { return !alive || syncKey_ != key; };

    if (syncKey_ == key) {
        AudioBackend& eng = _eng();
        if (playing_)
            co_await eng.play();
        else
            co_await eng.pause();
        co_await alive;
        if (playing_) _schedulePreloadNext();
        co_return;
    }

    syncKey_ = key;
    scrubbing_ = false;
    if (_applyCachedLyrics(t)) notifyListeners(StateArea::lyrics);
    if (engineKey_) {
        engineKey_.reset();
        if (engine_) async::start(engine_->stop(), QStringLiteral("player: "));
    }

    const Track model = *t.track;
    const QString sourceId = model.source;
    const std::optional<QString> audioKey = audioCacheKey(model);
    if (cachingKey_ && cachingKey_ != audioKey) {
        audioCache_->cancel(*cachingKey_);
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
        QCoro::Task<std::optional<AudioStream>> lookup = audioCache_->get(*audioKey);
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
    _loadLyrics(t);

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
            made = &_eng();
        } catch (const PlayerError& error) {
            // No audio output at all (libmpv missing or broken): said as it is.
            qDebug().noquote() << QStringLiteral("play: ") + errorText(error);
            if (!movedOn()) failSync(t, l10n::L().toastPlaybackError(error.message()));
            co_return;
        }
        AudioBackend& eng = *made;
        std::optional<AudioBackend::Duration> start;
        if (position() > kMinStartOffset) start = engineTime(position());
        QCoro::Task<void> opening = eng.open(stream, playing_, start);
        co_await std::move(opening);
        if (movedOn()) co_return;

        engineKey_ = key;
        if (playing_) {
            analytics::event(QStringLiteral("play"), {{QStringLiteral("music_source"), sourceId},
                                                      {QStringLiteral("from_cache"),
                                                       cached ? QStringLiteral("true") : QStringLiteral("false")}});
        }
        if (!cached && audioKey && AudioDiskCache::isCacheable(stream)) {
            cachingKey_ = audioKey;
            // The download never fails; a broken one is simply not kept.
            async::start(audioCache_->cache(*audioKey, stream), QStringLiteral("audio cache: "));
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
void AppState::failSync(const data::Track& t, const QString& message)
{
    syncKey_.reset();
    playing_ = false;
    misc::showToast(message.isEmpty() ? l10n::L().toastCannotPlayTrack(t.name) : message);
    notifyListeners(StateArea::playback);
}

#include <cmath>

#include "core/async.h"
#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "music/local/cache_folder.h"
#include "music/mpv_player.h"
#include "music/player.h"
#include "music/player_error.h"
#include "net/proxy.h"
#include "net/reach_registry.h"
#include "net/stream_gate.h"
#include "state/player.h"

// The one audio engine: created by the first synchronisation that needs it,
// kept until disposal, and the handlers of what it reports. Each report
// changes the player's own record of the engine at once, in the turn the
// engine made it.

namespace {

constexpr std::chrono::milliseconds kMinForwardStep{100};  // smaller forward ticks are not shown
const QString kEngineClosed = QStringLiteral("the audio engine is closed");

AudioEngineOptions systemEngineOptions()
{
    MpvPlayer::prepareProcess();
    AudioEngineOptions options;
    if (const std::optional<net::HttpProxy> proxy = net::systemProxy()) options.httpProxy = proxy->url();
    // Every request a stream makes passes the gate, within the network
    // permission of the plug-in that gave the stream.
    options.streamProxy = [](const AudioStream& stream) {
        return net::StreamGate::instance().admit(net::ReachRegistry::instance().checkFor(stream.url));
    };
    // libmpv keeps what it buffers of a stream in a file there, removed at once.
    options.cacheDir = local::cacheFolder();
    return options;
}

}  // namespace

AudioBackend& Player::_eng()
{
    if (!engine_)
        adoptEngine(options_.makeEngine ? options_.makeEngine() : std::make_unique<AudioEngine>(systemEngineOptions()));
    return *engine_;
}

QCoro::Task<AudioBackend*> Player::_startedEngine()
{
    if (engine_ || options_.makeEngine) co_return &_eng();
    if (!engineStart_) {
        engineStart_ = std::make_shared<cache::SharedDone>();
        async::start(_startSystemEngine(engineStart_), QStringLiteral("player: "));
    }
    const lifetime::Guard alive(this, &Player::disposed);
    const std::shared_ptr<cache::SharedDone> start = engineStart_;
    co_await cache::awaitShared(start);
    co_await alive;
    if (!engine_) throw PlayerError(kEngineClosed);
    co_return engine_.get();
}

QCoro::Task<void> Player::_startSystemEngine(std::shared_ptr<cache::SharedDone> done)
{
    const lifetime::Guard alive(this, &Player::disposed);
    try {
        QCoro::Task<std::unique_ptr<AudioEngine>> starting = AudioEngine::start(systemEngineOptions());
        std::unique_ptr<AudioEngine> started = co_await std::move(starting);
        if (alive) {
            engineStart_.reset();
            if (!engine_) adoptEngine(std::move(started));
        }
        done->resolve({});
    } catch (const PlayerError&) {
        // The next play tries again.
        if (alive) engineStart_.reset();
        done->fail(std::current_exception());
    }
}

void Player::adoptEngine(std::unique_ptr<AudioBackend> made)
{
    if (!options_.makeEngine) {
        connect(&net::StreamGate::instance(), &net::StreamGate::refused, this,
                [](const QString& text) { misc::showToast(l10n::L().toastPlaybackError(text)); });
    }
    made->onLoaded = [this] { handleEngineLoaded(); };
    made->onPosition = [this](AudioBackend::Duration position) { handleEnginePosition(position); };
    made->onComplete = [this] { handleEngineEnd(); };
    made->onError = [](const QString& message) {
        // A request the gate refused explains what libmpv reports after it.
        const QString refusal = net::StreamGate::programRefusal();
        misc::showToast(l10n::L().toastPlaybackError(refusal.isEmpty() ? message : refusal));
    };
    async::start(made->setVolume(engineVolume()), QStringLiteral("player: "));
    made->setPositionShown(positionFollowed());
    engine_ = std::move(made);
}

void Player::setPositionShown(const QObject* view, bool shown)
{
    const bool before = positionFollowed();
    positionViews_.insert(view, shown);
    if (engine_ && positionFollowed() != before) engine_->setPositionShown(positionFollowed());
}

void Player::forgetPositionView(const QObject* view)
{
    const bool before = positionFollowed();
    positionViews_.remove(view);
    if (engine_ && positionFollowed() != before) engine_->setPositionShown(positionFollowed());
}

bool Player::positionFollowed() const
{
    if (positionViews_.isEmpty()) return true;
    for (const bool shown : positionViews_)
        if (shown) return true;
    return false;
}

AudioBackend::Duration Player::engineTime(double seconds)
{
    return std::chrono::duration_cast<AudioBackend::Duration>(
        std::chrono::milliseconds(std::llround(seconds * 1000.0)));
}

void Player::handleEngineLoaded()
{
    const std::optional<quint64> run = std::exchange(openingRun_, std::nullopt);
    // The open of a track the user has left loads nothing of interest.
    if (!run || *run != syncRun_ || !syncKey_) return;
    engineKey_ = syncKey_;
    if (const std::optional<AudioBackend::Duration> asked = std::exchange(seekOnLoad_, std::nullopt))
        seekEngineTo(*asked);
}

void Player::handleEnginePosition(AudioBackend::Duration position)
{
    if (scrubbing_ || seeksInFlight_ > 0) return;
    const qint64 reported = std::chrono::duration_cast<std::chrono::milliseconds>(position).count();
    const qint64 shown = std::llround(this->position() * 1000.0);
    // Most ticks are too small to show: those are dropped before the track
    // is looked up, which copies it.
    if (reported >= shown && reported - shown < kMinForwardStep.count()) return;
    if (_engineOnTrack()) setPosition(double(reported) / 1000.0);
}

void Player::handleEngineEnd()
{
    // A late end of a track the user already left does not move the queue.
    if (_engineOnTrack()) next();
}

void Player::_stopEngine()
{
    _cancelPreload();
    openingRun_.reset();
    seekOnLoad_.reset();
    if (!syncKey_ && !engineKey_) return;
    syncKey_.reset();
    engineKey_.reset();
    if (engine_) async::start(engine_->stop(), QStringLiteral("player: "));
}

/*
 * Wires three single-shot timers that delay the player file, the volume and the preload, then
 * restores the saved player. Disposal stops the timers and writes state out before the engine is
 * let go.
 */
#include "state/player.h"

#include "cache/audio_cache.h"
#include "core/async.h"

Player::Player(const AppStateOptions& options, const Sources& sources, AudioDiskCache& audioCache, PlayerHost& host,
               QObject* parent)
    : QObject(parent), options_(options), sources_(sources), audioCache_(audioCache), host_(host)
{
    playerSaveTimer_.setSingleShot(true);
    playerSaveTimer_.setInterval(options_.playerSaveDelay);
    connect(&playerSaveTimer_, &QTimer::timeout, this, [this] { _savePlayerAside(); });
    volumeSaveTimer_.setSingleShot(true);
    volumeSaveTimer_.setInterval(options_.volumeSaveDelay);
    connect(&volumeSaveTimer_, &QTimer::timeout, this, [this] { _writeVolume(); });
    preloadTimer_.setSingleShot(true);
    preloadTimer_.setInterval(options_.preloadDelay);
    connect(&preloadTimer_, &QTimer::timeout, this, [this] {
        // Taking the target out first means it is preloaded once; a timeout without a target does
        // nothing.
        if (auto target = std::exchange(preloadTarget_, std::nullopt))
            async::start(_preloadNext(std::move(*target)), QStringLiteral("play: "));
    });
    _restorePlayer();
    // Set after the restore, which is no change worth saving.
    connect(&positionNotifier_, &DoubleNotifier::changed, this, [this] { _savePlayerSoon(); });
}

Player::~Player()
{
    // The owner may have called dispose() already.
    if (!disposed_) dispose();
}

void Player::dispose()
{
    if (disposed_) return;
    preloadTimer_.stop();
    // The volume is written only if a delayed save was pending, whereas the player file is saved
    // below in any case.
    if (volumeSaveTimer_.isActive()) {
        volumeSaveTimer_.stop();
        _writeVolume();
    }
    playerSaveTimer_.stop();
    _savePlayer();
    if (engine_) async::start(engine_->dispose(), QStringLiteral("player: "));
    positionNotifier_.disconnect();
    disposed_ = true;
    // The syncs waiting out the stream delay end now, not never.
    syncDelays_.endAll();
}

/*
 * Clamps and stores the volume, passes it to the engine if there is one, and restarts a timer so
 * that quick changes end in one write.
 */
#include <algorithm>
#include <cmath>

#include "core/async.h"
#include "state/player.h"

// Volume and mute; both are kept in prefs.json shortly after the last change.

void Player::restoreVolume(double level, bool muted)
{
    // std::clamp would let NaN through, so it is caught first.
    volume_ = std::isnan(level) ? kDefaultVolume : std::clamp(level, 0.0, 1.0);
    muted_ = muted;
}

void Player::applyEngineVolume()
{
    if (engine_) async::start(engine_->setVolume(engineVolume()), QStringLiteral("player: "));
}

void Player::setVolume(double v)
{
    volume_ = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    // Reaching zero mutes; a level above it unmutes.
    muted_ = volume_ == 0.0;
    applyEngineVolume();
    _saveVolumeSoon();
    notify(StateArea::playback);
}

void Player::volumeBy(double delta)
{
    // Muted at 0 with a step of 0.05 gives 0.15.
    if (muted_) {
        muted_ = false;
        // Unmuting from silence should be heard.
        if (volume_ == 0.0) volume_ = 0.1;
    }
    setVolume(volume_ + delta);
}

void Player::toggleMute()
{
    muted_ = !muted_;
    applyEngineVolume();
    _saveVolumeSoon();
    notify(StateArea::playback);
}

void Player::_saveVolumeSoon() { volumeSaveTimer_.start(); }

void Player::_writeVolume() { host_._saveSettings(Json{{"volume", volume_}, {"muted", muted_}}); }

#include <algorithm>
#include <cmath>

#include "core/async.h"
#include "state/app_state.h"

// Volume and mute; both are kept in prefs.json shortly after the last change.

void AppState::applyEngineVolume()
{
    if (engine_) async::start(engine_->setVolume(engineVolume()), QStringLiteral("player: "));
}

void AppState::setVolume(double v)
{
    volume_ = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    muted_ = volume_ == 0.0;
    applyEngineVolume();
    _saveVolumeSoon();
    notifyListeners(StateArea::playback);
}

void AppState::volumeBy(double delta)
{
    if (muted_) {
        muted_ = false;
        // Unmuting from silence should be heard.
        if (volume_ == 0.0) volume_ = 0.1;
    }
    setVolume(volume_ + delta);
}

void AppState::toggleMute()
{
    muted_ = !muted_;
    applyEngineVolume();
    _saveVolumeSoon();
    notifyListeners(StateArea::playback);
}

void AppState::_saveVolumeSoon() { volumeSaveTimer_.start(); }

#include <algorithm>
#include <cmath>

#include "core/async.h"
#include "state/app_state.h"

// Volume and mute; both are kept in prefs.json shortly after the last change.

void AppState::applyEngineVolume()
{
    if (engine) async::start(engine->setVolume(engineVolume()), QStringLiteral("player: "));
}

void AppState::setVolume(double v)
{
    volume = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    muted = volume == 0.0;
    applyEngineVolume();
    _saveVolumeSoon();
    notifyListeners();
}

void AppState::volumeBy(double delta)
{
    if (muted) {
        muted = false;
        // Unmuting from silence should be heard.
        if (volume == 0.0) volume = 0.1;
    }
    setVolume(volume + delta);
}

void AppState::toggleMute()
{
    muted = !muted;
    applyEngineVolume();
    _saveVolumeSoon();
    notifyListeners();
}

void AppState::_saveVolumeSoon() { volumeSaveTimer.start(); }

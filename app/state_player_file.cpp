#include "state.h"

// The queue kept across runs in <support>/player.json.

void AppState::_savePlayerSoon()
{
    if (!playerSaveTimer.isActive()) playerSaveTimer.start();
}

void AppState::_savePlayer() {}

void AppState::_restorePlayer() {}

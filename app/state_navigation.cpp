#include "state.h"

// Routes, the back and forward stacks and page analytics.

void AppState::_trackPage() {}

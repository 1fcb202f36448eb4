#include "state.h"

// The recent queries and opened hits, kept in <support>/search_history.json.

void AppState::_loadSearchHistory() {}

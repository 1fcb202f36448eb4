#include "state.h"

// Short messages for the user. The window's toast layer listens to
// toastRequested.
void AppState::toast(const QString& text) { emit toastRequested(text); }

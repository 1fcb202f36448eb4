#pragma once

// Named steps of long work announce themselves here, so that a test can learn
// on which thread each one runs (the library scan must keep its per-track and
// per-album work off the main loop). Without a hook a step costs one atomic
// load.

namespace probe {

using StepHook = void (*)(const char* step);

// Sets the hook every step calls from its own thread, or none (nullptr).
void setStepHook(StepHook hook);

void step(const char* name);

}  // namespace probe

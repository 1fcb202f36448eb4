/*
 * Forwards step names to one process-wide hook, loaded once per step so the pointer tested is the
 * pointer called.
 */
#include "core/step_probe.h"

#include <atomic>

namespace probe {

namespace {

std::atomic<StepHook> hook{nullptr};

}  // namespace

void setStepHook(StepHook next) { hook.store(next, std::memory_order_release); }

void step(const char* name)
{
    if (const StepHook current = hook.load(std::memory_order_acquire)) current(name);
}

}  // namespace probe

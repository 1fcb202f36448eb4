/*
 * Keeps one process-wide sink pointer and passes each event straight on, within the caller's own
 * call.
 */
#include "core/analytics_events.h"

namespace analytics {

namespace {
EventSink* currentSink = nullptr;
}

void setSink(EventSink* sink) { currentSink = sink; }

void event(const QString& name, const Params& params)
{
    if (currentSink) currentSink->event(name, params);
}

}  // namespace analytics

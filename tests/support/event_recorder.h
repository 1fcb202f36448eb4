#pragma once

#include <functional>

#include "core/analytics_events.h"

// Records usage events for the life of the object.
class EventRecorder : public analytics::EventSink {
public:
    struct Event {
        QString name;
        analytics::Params params;
    };

    EventRecorder() { analytics::setSink(this); }
    ~EventRecorder() override { analytics::setSink(nullptr); }
    void event(const QString& name, const analytics::Params& params) override
    {
        events.append({name, params});
        if (onEvent) onEvent(events.last());
    }

    QList<Event> events;
    // Called as each event is posted, inside the code that posts it.
    std::function<void(const Event&)> onEvent;
};

#pragma once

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
    void event(const QString& name, const analytics::Params& params) override { events.append({name, params}); }

    QList<Event> events;
};

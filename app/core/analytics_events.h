#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Where usage events go. The analytics service installs itself as the sink;
// tests install a recorder. Without a sink, events are dropped.
namespace analytics {

using Params = QList<QPair<QString, QString>>;

class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void event(const QString& name, const Params& params) = 0;
};

// The sink stays owned by the caller; pass nullptr to remove it.
void setSink(EventSink* sink);
void event(const QString& name, const Params& params = {});

}  // namespace analytics

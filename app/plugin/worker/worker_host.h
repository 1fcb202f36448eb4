#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <memory>

#include "core/json.h"
#include "plugin/worker/plugin_runtime.h"

namespace plugin {

class FrameChannel;
class Watchdog;

// The worker's side of the channel: builds the runtime from the boot record,
// loads the plug-in, answers "ready" or "failed" and then serves the
// program's messages one at a time until "close" or the end of the channel.
class WorkerHost : public QObject {
    Q_OBJECT

public:
    WorkerHost(FrameChannel& channel, const Boot& boot, Watchdog& watchdog);
    ~WorkerHost() override;

    // Loads the plug-in; the event loop ends when the worker is done.
    void start();

private:
    void onMessage(const Json& message);
    void serve(const Json& message);
    void sendResult(qint64 id, const Outcome& outcome);
    void finish();

    FrameChannel& channel_;
    std::unique_ptr<PluginRuntime> runtime_;
    bool ready_ = false;
    bool closing_ = false;
    bool closedSent_ = false;
    QList<Json> waiting_;  // messages that came before "ready"
    QList<Json> held_;     // results of calls that a close failed, sent after "closed"
    qint64 askCounter_ = 0;
    QHash<qint64, PluginRuntime::Answer> asks_;
};

}  // namespace plugin

#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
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

    // Log lines a worker passes on per second; more are counted and reported
    // in one line.
    static constexpr int maxLogLinesPerSecond = 100;
    // Longer lines are cut.
    static constexpr qsizetype maxLogLine = 8192;

private:
    void onMessage(const Json& message);
    // Serves a call straight from its frame's text; false when the frame is
    // anything else, or the call must go the full way.
    bool serveCallFrame(QByteArrayView frame);
    void serve(const Json& message);
    void sendResult(qint64 id, const QString& op, const Outcome& outcome);
    void finish();
    void log(const QString& level, const QString& message);
    void flushDropped();

    FrameChannel& channel_;
    QElapsedTimer logWindow_;
    int logLines_ = 0;
    int droppedLines_ = 0;
    QTimer dropTimer_;
    std::unique_ptr<PluginRuntime> runtime_;
    bool ready_ = false;
    bool closing_ = false;
    bool closedSent_ = false;
    QList<Json> waiting_;      // messages that came before "ready"
    QList<std::string> held_;  // results of calls that a close failed, sent after "closed"
    qint64 askCounter_ = 0;
    QHash<qint64, PluginRuntime::Answer> asks_;
};

}  // namespace plugin

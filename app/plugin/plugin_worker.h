#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

#include "core/json.h"
#include "plugin/worker_protocol.h"

namespace plugin {

class FrameChannel;

// The program's side of one plug-in worker process: starts
// `melvanto-plugin` beside the program with the boot record, passes messages
// both ways and reports the process's end. The process dies with the
// program, runs under an address-space limit, and its error output reaches
// the log as "[plugin <id>] ..." lines. Main loop only.
class PluginWorker : public QObject {
    Q_OBJECT

public:
    enum class End { none, byItself, unresponsive, setupFailed, crashed };

    explicit PluginWorker(QString pluginId, QObject* parent = nullptr);
    ~PluginWorker() override;

    // Starts the process and sends it the boot record. A process that cannot
    // be started reports ended() from the event loop.
    void start(const Boot& boot);
    // Queued in order; dropped once the worker has ended.
    void send(const Json& message);
    // Ends the process at once (SIGKILL), and every program below it;
    // ended() follows.
    void kill();
    bool hasEnded() const { return end_ != End::none; }
    End end() const { return end_; }
    qint64 pid() const;

    // The program started for workers: <program folder>/melvanto-plugin.
    static QString programPath();

signals:
    // Every message of the worker, in order; the receiver may take it apart.
    void message(Json& message);
    // A message that is not JSON the program reads: its first bytes.
    void unreadable(const QByteArray& head);
    // The process has ended, for whatever reason; after every message it sent.
    void ended();

private:
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void reportEnd(int exitCode, QProcess::ExitStatus status);
    void onStandardError();
    void logErrorLines(bool all);
    void endProcess();

    QString id_;
    QProcess process_;
    FrameChannel* channel_ = nullptr;
    QByteArray stderrBuffer_;
    End end_ = End::none;
    bool ending_ = false;  // ended, waiting for its last messages to be parsed
};

}  // namespace plugin

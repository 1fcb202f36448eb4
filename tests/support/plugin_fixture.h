#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>

#include "core/json.h"
#include "plugin/plugin_worker.h"
#include "plugin/worker_protocol.h"

// Writes a plug-in folder: plugin.json from the manifest members given
// (id and name default to the folder's), and the other files as they are.
QString writePlugin(const QString& folder, Json manifest, const QMap<QString, QByteArray>& files);

// Copies the kept fixture plug-in tests/fixtures/plugins/<name> into the
// folder given (as <into>/<name>) and returns the copy's path.
QString copyFixturePlugin(const QString& name, const QString& into);

// Limits short enough for tests; the watchdog and every time-out are tight.
plugin::WorkerLimits shortLimits();

// The time an entry that allocates heavily (megabytes of the engine's heap)
// is given: `budget`, and three times that in the sanitizer build, whose
// allocations are that much slower on a busy machine.
std::chrono::milliseconds heavyEntryBudget(std::chrono::milliseconds budget);

// Process ids of this test program's plug-in worker processes that are still
// there; with an id, only that plug-in's (its worker names itself "plugin:<id>").
QList<qint64> pluginWorkerPids(const QString& id = {});

// Plug-in worker processes of this test program that are still there.
int pluginWorkerCount();

// The state of a process as /proc shows it ('T' when stopped, 'Z' for a
// zombie), or 0 once it is gone.
char processState(qint64 pid);

// One real worker process on the program's side of the channel, recording
// what it says.
class WorkerProbe : public QObject {
    Q_OBJECT

public:
    explicit WorkerProbe(const QString& folder, plugin::WorkerLimits limits = shortLimits(),
                         const QString& language = QStringLiteral("en"), const QMap<QString, QString>& settings = {},
                         const std::function<void(plugin::Boot&)>& adjust = {});
    ~WorkerProbe() override;

    plugin::PluginWorker& worker() { return *worker_; }
    const QList<Json>& messages() const { return messages_; }

    // Waits for the first message with this tag (after `from` messages);
    // null when it does not come before the worker ends or the time runs out.
    Json waitFor(const char* tag, qsizetype from = 0, int timeoutMs = 20000);
    // Sends a call and waits for its result message.
    Json call(const QString& op, const Json& params = Json(), int timeoutMs = 20000);
    // Sends a call without waiting; returns its id.
    qint64 send(const QString& op, const Json& params = Json());
    Json resultOf(qint64 id, int timeoutMs = 20000);
    bool waitEnded(int timeoutMs = 20000);

private:
    std::unique_ptr<plugin::PluginWorker> worker_;
    QList<Json> messages_;
    qint64 seq_ = 0;
    bool ended_ = false;
};

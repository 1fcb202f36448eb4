#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <sys/types.h>
#include <vector>

#include "core/json.h"
#include "net/proxy.h"

namespace plugin {

class PluginProcess;

// The programs that one plug-in started, and the host operations "spawn" and
// "proc.*" that reach them. A program stays reachable while it runs and for
// a while after its exit; one whose start failed is forgotten at once.
class ChildPrograms : public QObject {
public:
    // Programs running, or ended less than the keep time ago, per plug-in,
    // with every process those started in turn.
    static constexpr size_t maxPrograms = 16;

    // How an asynchronous operation ends: ok with a value, or failed with
    // {name, message}.
    using Settle = std::function<void(bool ok, const Json& value)>;
    // Runs `work` from the event loop and settles the script's operation
    // named by the id member of the arguments (a type error when it has none).
    using Later = std::function<void(const Json& args, std::function<void(Settle)> work)>;

    struct Setup {
        QStringList patterns;  // the manifest's process permission
        QString folder;        // the plug-in folder
        bool allowed = false;  // the user lets this plug-in start programs
        std::optional<net::HttpProxy> proxy;
        std::chrono::milliseconds keep{60000};  // how long an ended program stays reachable
    };

    ChildPrograms(Setup setup, Later later, QObject* parent = nullptr);
    ~ChildPrograms() override;

    static bool handles(const QString& op);
    // Serves one operation; the reply is JSON text, or none. Refusals are
    // HostErrors.
    std::optional<QString> host(const QString& op, const Json& args);

    // Ends every program and forgets them; what was pending is dropped.
    void dispose();

private:
    Json spawn(const Json& args);
    // The program the "proc" member names; none when it has ended long ago
    // or never existed.
    PluginProcess* find(const Json& args) const;
    PluginProcess& program(const Json& args) const;
    void forget(qint64 handle);
    // The processes of the map that the system still knows.
    std::vector<pid_t> ownPids() const;
    // What counts against maxPrograms.
    size_t count() const;

    Setup setup_;
    Later later_;
    std::map<qint64, PluginProcess*> programs_;
    qint64 counter_ = 0;
    QTimer reaper_;  // collects the orphans that end below the worker
};

}  // namespace plugin

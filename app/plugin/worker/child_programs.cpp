/*
 * Starts programs for one plug-in and serves the operations that talk to them. spawn() runs its
 * checks, puts a PluginProcess into the map under a new number and returns that number, by which
 * the proc.* operations find the program again. Quick operations answer or throw inside host(),
 * while reading a line and waiting for the exit go through later_ and settle afterwards. An ended
 * program leaves the map after the keep time, and dispose() empties the map at once and then ends
 * what is left below this process.
 */
#include "plugin/worker/child_programs.h"

#include <QTimer>

#include <algorithm>
#include <unistd.h>

#include "core/lenient.h"
#include "plugin/descendants.h"
#include "plugin/host_error.h"
#include "plugin/plugin_process.h"
#include "plugin/program_rules.h"
#include "plugin/worker/host_ops.h"

namespace plugin {

namespace {

// The message for a handle that is not in the map, whether the program was forgotten or the number
// was never given out.
QString ended() { return QStringLiteral("the program has ended"); }

Json failure(const QString& message) { return {{"name", "Error"}, {"message", json::toStd(message)}}; }

QString replyOf(const Json& value) { return json::toQString(json::dump(value)); }

}  // namespace

ChildPrograms::ChildPrograms(Setup setup, Later later, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), later_(std::move(later))
{
    // Connected here but started by the first spawn(), so a plug-in without programs has no timer
    // running. ownPids() names the programs still in the map, which are no orphans.
    connect(&reaper_, &QTimer::timeout, this, [this] { descendants::reapOrphans(ownPids()); });
}

ChildPrograms::~ChildPrograms() { dispose(); }

bool ChildPrograms::handles(const QString& op)
{
    // Claims the whole "proc." prefix, so a misspelt operation such as proc.foo still comes to
    // host() and fails there as unknown.
    return op == QLatin1String("spawn") || op.startsWith(QLatin1String("proc."));
}

std::optional<QString> ChildPrograms::host(const QString& op, const Json& args)
{
    if (op == QLatin1String("spawn")) return replyOf(spawn(args));
    if (op == QLatin1String("proc.pid")) return replyOf(program(args).pid());
    if (op == QLatin1String("proc.stderr")) return replyOf(json::toStd(program(args).errorOutput()));
    if (op == QLatin1String("proc.write")) {
        // A text that is not a string goes out in its JSON form: 12 is written as the two
        // characters "12".
        program(args).write(textMember(args, "text"));
        return std::nullopt;
    }
    if (op == QLatin1String("proc.closeStdin")) {
        program(args).closeStdin();
        return std::nullopt;
    }
    if (op == QLatin1String("proc.kill")) {
        program(args).kill();
        return std::nullopt;
    }
    if (op == QLatin1String("proc.readLine")) {
        // The program is looked up when the work runs, not now, because it may be forgotten in
        // between. By then the script's host call has returned, so a missing program settles as a
        // failure instead of throwing a HostError. args is captured by copy, as the caller's
        // object may be gone.
        later_(args, [this, args](Settle settle) {
            PluginProcess* process = find(args);
            if (!process) return settle(false, failure(ended()));
            process->readLine(
                [settle](const std::optional<QString>& line) {
                    // No line settles as null, which a script can tell from an empty line, "".
                    settle(true, line ? Json(json::toStd(*line)) : Json());
                },
                [settle](const QString& message) { settle(false, failure(message)); });
        });
        return std::nullopt;
    }
    if (op == QLatin1String("proc.wait")) {
        later_(args, [this, args](Settle settle) {
            PluginProcess* process = find(args);
            if (!process) return settle(false, failure(ended()));
            process->wait([settle](int code) { settle(true, code); },
                          [settle](const QString& message) { settle(false, failure(message)); });
        });
        return std::nullopt;
    }
    throw HostError(QStringLiteral("unknown host op: ") + op);
}

Json ChildPrograms::spawn(const Json& args)
{
    const Json& commandMember = models::field(args, "command");
    const QString command = commandMember.is_string() ? json::toQString(commandMember.get<std::string>()) : QString();
    if (command.isEmpty()) throw HostError(QStringLiteral("spawn: no command"));
    if (!process::processAllowed(command, setup_.patterns, setup_.folder))
        throw HostError(QStringLiteral("spawn: %1 is not in the plugin's process permission").arg(command));
    if (process::leavesFolder(command, setup_.folder))
        throw HostError(QStringLiteral("spawn: %1 is outside the plugin").arg(command));
    // Comes after the two checks on the command, so the hint to allow programs in Settings appears
    // only for a command that the manifest covers and that stays within the plug-in.
    if (!setup_.allowed)
        throw HostError(
            QStringLiteral("spawn: starting programs is not allowed: allow it for this plugin in Settings"));
    const std::optional<QString> path = process::findProgram(command, setup_.folder);
    if (!path) throw HostError(QStringLiteral("spawn: %1 was not found").arg(command));
    // With 15 counted, this program is let in as the sixteenth; with 16 it is refused. A refusal
    // up to here has used no handle and changed nothing.
    if (count() >= maxPrograms) throw HostError(QStringLiteral("spawn: too many programs"));

    // Numbers only go up, so a handle kept by a script cannot reach a program started later.
    const qint64 handle = ++counter_;
    QStringList arguments;
    const Json& list = models::field(args, "args");
    // Anything but an array means no arguments. Items that are not strings are passed in their
    // text form, 5 as "5".
    if (list.is_array()) {
        for (const Json& item : list) arguments.append(models::textForm(item));
    }
    auto* process = new PluginProcess(this);
    // A failed start is forgotten at once; otherwise the entry stays for the keep time, so that a
    // script can still read the last output and the exit code. If dispose() came first, the late
    // forget() finds no such handle and does nothing.
    process->onEnded = [this, handle](bool started) {
        if (!started) return forget(handle);
        QTimer::singleShot(setup_.keep, this, [this, handle] { forget(handle); });
    };
    // In the map before the start, which may fail at once.
    programs_[handle] = process;
    process->start(*path, arguments, process::childEnvironment(setup_.proxy));
    // What the programs leave behind becomes this process's, which collects
    // it when it ends.
    if (!reaper_.isActive()) reaper_.start(std::chrono::seconds(1));
    return {{"proc", handle}, {"path", json::toStd(*path)}};
}

std::vector<pid_t> ChildPrograms::ownPids() const
{
    std::vector<pid_t> pids;
    // A pid of 0 or less means that the program has no process at the moment, so it is left out.
    for (const auto& [handle, process] : programs_)
        if (const qint64 pid = process->systemPid(); pid > 0) pids.push_back(pid_t(pid));
    return pids;
}

size_t ChildPrograms::count() const
{
    // The programs in the map (running or recently ended) and every other
    // process below the worker: what the programs started in turn.
    const std::vector<pid_t> own = ownPids();
    size_t others = 0;
    // Own programs are skipped here because the map's size already counts them. With three in the
    // map, one of them ended, and four processes below the worker, two are own and two are others:
    // 3 + 2 = 5.
    for (const pid_t pid : descendants::of(::getpid())) others += std::find(own.begin(), own.end(), pid) == own.end();
    return programs_.size() + others;
}

PluginProcess* ChildPrograms::find(const Json& args) const
{
    const Json& member = models::field(args, "proc");
    // A missing or non-integer handle is treated like an unknown one, not as a type error.
    if (!member.is_number_integer()) return nullptr;
    const auto it = programs_.find(member.get<qint64>());
    return it == programs_.end() ? nullptr : it->second;
}

PluginProcess& ChildPrograms::program(const Json& args) const
{
    PluginProcess* process = find(args);
    if (!process) throw HostError(ended());
    return *process;
}

void ChildPrograms::forget(qint64 handle)
{
    const auto it = programs_.find(handle);
    if (it == programs_.end()) return;
    PluginProcess* process = it->second;
    // Out of the map first, so that find() no longer hands out a process that is about to be
    // deleted.
    programs_.erase(it);
    process->deleteLater();  // it may be the one reporting its end right now
}

void ChildPrograms::dispose()
{
    // The map is emptied before the first delete, so code that runs during the deletion finds no
    // half-destroyed program. onEnded is cleared because ending a running program must not start a
    // keep timer or call forget().
    for (auto& [handle, process] : std::exchange(programs_, {})) {
        process->onEnded = nullptr;
        delete process;  // ends a program that still runs
    }
    // And whatever they started.
    descendants::end(::getpid());
    // No pids are excepted now, as the map's processes are gone.
    descendants::reapOrphans({});
    reaper_.stop();
}

}  // namespace plugin

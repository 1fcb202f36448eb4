// Round trip of a no-op plug-in call (main loop -> worker process -> main
// loop) and the processor time each side spends on it, the worker's start
// time, its idle memory, and what both sides spend once the calls stop.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/files.h"
#include "plugin/plugin_worker.h"

#include "bench_args.h"

namespace {

// Returns -1 if the file can't be opened or has no such line. The colon in "Pss:" keeps out longer
// keys that begin alike; a line "Pss:   5120 kB" gives 5120.
qint64 pssKiB(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Nanoseconds every thread of the process ran so far.
qint64 cpuNs(qint64 pid)
{
    // The kernel keeps this per thread, so the threads are summed. One that has ended is no longer
    // listed and its time drops out; a difference of two readings is exact only for threads alive
    // at both.
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/schedstat"));
        // The first field is the time spent on the processor, in nanoseconds. A thread that ends
        // between the listing and this open is skipped.
        if (file.open(QIODevice::ReadOnly)) total += file.readLine().split(' ').first().toLongLong();
    }
    return total;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int calls = int(bench::counts(argc, argv, "bench_plugin_call [calls]", {10000}).front());
    // Declared before the worker, so the plug-in's folder is removed only after the worker object
    // is gone.
    QTemporaryDir dir;
    files::writeWhole(dir.path() + "/plugin.json", R"({"id":"bench","name":"Bench"})");
    files::writeWhole(dir.path() + "/index.js", "export function noop() {}");

    plugin::Boot boot;
    boot.folder = dir.path();
    boot.dataDir = dir.path() + "/data";
    boot.manifest = files::readAll(dir.path() + "/plugin.json");
    boot.language = "en";

    plugin::PluginWorker worker("bench");
    QEventLoop loop;
    Json last;
    // Serves the start only: keeps the message and leaves the loop, so that main can check it is
    // "ready".
    QObject::connect(&worker, &plugin::PluginWorker::message, [&](const Json& m) {
        last = m;
        loop.quit();
    });
    // Without this a dead worker would leave loop.exec() waiting for an answer that can't come.
    QObject::connect(&worker, &plugin::PluginWorker::ended, [&] {
        std::fprintf(stderr, "the worker ended\n");
        std::exit(1);
    });

    QElapsedTimer clock;
    clock.start();
    worker.start(boot);
    loop.exec();
    const double startMs = double(clock.nsecsElapsed()) / 1e6;
    if (last[0] != "ready") return 1;

    // Each answer sends the next call from the same running loop, as a
    // program's main loop would: no loop is entered or left per call.
    std::vector<qint64> rounds;
    // Reserved up front, so no reallocation falls among the measured calls.
    rounds.reserve(size_t(calls));
    int sent = 0;
    const auto sendNext = [&] {
        clock.restart();
        worker.send(Json::array({"call", ++sent, "noop", nullptr}));
    };
    // The start's handler would quit the loop at the first answer. The null arguments drop every
    // receiver of this signal; the handler for ended stays connected.
    QObject::disconnect(&worker, &plugin::PluginWorker::message, nullptr, nullptr);
    QObject::connect(&worker, &plugin::PluginWorker::message, [&](const Json& m) {
        rounds.push_back(clock.nsecsElapsed());
        // An answer carries its kind first and whether the call succeeded third.
        if (m[0] != "result" || m[2] != true) {
            std::fprintf(stderr, "the call failed: %s\n", json::dump(m).c_str());
            std::exit(1);
        }
        // sent already counts the call just answered. With 3 calls, the third answer finds sent at
        // 3 and quits, leaving 3 entries in rounds.
        if (sent < calls)
            sendNext();
        else
            loop.quit();
    });
    // Read once the worker is ready, so the cost of starting it stays out of the per-call figures.
    const qint64 programCpu = cpuNs(QCoreApplication::applicationPid());
    const qint64 workerCpu = cpuNs(worker.pid());
    sendNext();
    loop.exec();
    // Both sides are read before the sort below, which would otherwise count as the program's time
    // for the calls.
    const double programUs = double(cpuNs(QCoreApplication::applicationPid()) - programCpu) / 1000.0 / calls;
    const double workerUs = double(cpuNs(worker.pid()) - workerCpu) / 1000.0 / calls;
    std::sort(rounds.begin(), rounds.end());
    // Cuts the rank down to a whole index: for 10,000 calls the p99 is index 9899. Needs rounds
    // sorted.
    const auto at = [&](double q) { return double(rounds[size_t(q * double(rounds.size() - 1))]) / 1000.0; };
    std::printf("worker start to ready: %.1f ms\n", startMs);
    std::printf("no-op call round trip over %d calls: p50 %.1f us, p99 %.1f us\n", calls, at(0.5), at(0.99));
    std::printf("processor time per call: %.1f us in the program, %.1f us in the worker\n", programUs, workerUs);
    std::printf("idle worker memory (PSS): %lld KiB\n", static_cast<long long>(pssKiB(worker.pid())));

    // Neither side keeps working once the calls stop.
    const qint64 programIdle = cpuNs(QCoreApplication::applicationPid());
    const qint64 workerIdle = cpuNs(worker.pid());
    // The loop sleeps until the timer fires, so waiting itself costs next to no processor time.
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    std::printf("processor time in the second after the last call: %.2f ms in the program, %.2f ms in the worker\n",
                double(cpuNs(QCoreApplication::applicationPid()) - programIdle) / 1e6,
                double(cpuNs(worker.pid()) - workerIdle) / 1e6);
    worker.send(Json::array({"close"}));
    return 0;
}

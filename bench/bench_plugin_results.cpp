// Large plug-in answers through a real worker process:
//  - a search that returns many tracks (300,000 by default): the longest stall
//    of the main loop while it arrives and becomes records, and the memory
//    the program keeps with the records and after letting them go;
//  - fetch bodies of 8 and 32 MiB read by the script with text() and bytes().
// Usage: bench_plugin_results [tracks]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <malloc.h>

#include "bench_args.h"
#include "core/files.h"
#include "l10n/l10n.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "support/http_test_server.h"
#include "support/stall_meter.h"

namespace {

// Resident memory of this process alone; the worker's is not in it. The kernel gives kB, and the
// whole division drops the rest: 2047 kB is 1 MiB. Returns -1 if the value can't be read.
qint64 rssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}

// Runs the task to its end on the event loop, measuring the longest stall
// of the loop meanwhile.
template <typename T>
T measured(QCoro::Task<T> task, double& stallMs, double& totalMs)
{
    // Filled in by the coroutine below: either value or failure is set by the time done turns
    // true.
    std::optional<T> value;
    std::exception_ptr failure;
    bool done = false;
    // The lambda captures nothing on purpose of lifetime: the closure dies at the end of this
    // statement, while parameters live on in the coroutine's frame. The references point at locals
    // of measured, which doesn't return before done is set.
    [](QCoro::Task<T> t, std::optional<T>& out, std::exception_ptr& error, bool& finished) -> QCoro::Task<void> {
        try {
            out = co_await std::move(t);
        } catch (...) {
            // Kept and thrown again from measured, so the caller sees the task's error; the
            // coroutine's own Task is discarded and would lose it.
            error = std::current_exception();
        }
        finished = true;
    }(std::move(task), value, failure, done);

    QElapsedTimer clock;
    clock.start();
    bench::StallMeter stalls;
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Both figures are written before a failure is rethrown, so they are set either way.
    stallMs = stalls.longestMs();
    totalMs = double(clock.nsecsElapsed()) / 1e6;
    if (failure) std::rethrow_exception(failure);
    return std::move(*value);
}

// The query is the number of tracks, as text. In read the clock starts after the fetch resolves,
// so the first number returned covers only bytes() or text(), in whole milliseconds.
const char* bigSource = R"(
// About 33 bytes of JSON a track: 300,000 of them are some 10 MB. Built at
// each call, so that the engine's memory holds one copy at a time.
export function search(p) {
  const n = Number(p.query);
  const tracks = new Array(n);
  for (let i = 0; i < n; i++) tracks[i] = { id: String(i), duration: i };
  return { tracks };
}
export async function read(p) {
  const r = await fetch(p.url);
  const start = Date.now();
  const body = p.as === 'bytes' ? await r.bytes() : await r.text();
  return [Date.now() - start, body.length];
}
)";

}  // namespace

int main(int argc, char** argv)
{
    const int count = int(bench::counts(argc, argv, "bench_plugin_results [tracks, default 300000]", {300000}).front());
    QCoreApplication app(argc, argv);
    l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
    // Language and limits are set before the source starts its worker below.
    plugin::setPluginLanguage(QStringLiteral("en"));
    // Building the tracks in the script takes more than the usual budget.
    plugin::workerLimits().entry = std::chrono::seconds(30);
    plugin::workerLimits().call = std::chrono::seconds(60);

    HttpTestServer server;
    // Plain ASCII, one byte a character, so text() and bytes() yield the same length.
    server.route("/8", HttpTestResponse::ok(QByteArray(8 * 1024 * 1024, 'x')));
    server.route("/32", HttpTestResponse::ok(QByteArray(32 * 1024 * 1024, 'x')));

    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/big");
    // The permission names the port, so the server has to exist before the manifest is written.
    files::writeWhole(folder + QStringLiteral("/plugin.json"),
                      QStringLiteral(R"({"id":"big","name":"Big","permissions":{"network":["127.0.0.1:%1"]}})")
                          .arg(server.port())
                          .toUtf8());
    files::writeWhole(folder + QStringLiteral("/index.js"), bigSource);

    double stall = 0;
    double total = 0;
    // The figures of the start are not printed; the next call to measured overwrites them.
    auto source =
        measured(plugin::PluginSource::start(folder, false, dir.path() + QStringLiteral("/data")), stall, total);
    // Taken with the source already started, so the difference to the next reading leaves out the
    // start.
    const qint64 before = rssMiB();
    {
        // The block ends the life of the records: the reading inside it counts them, the one after
        // it doesn't.
        const SearchResult result = measured(source->search(QString::number(count), SearchKind::tracks), stall, total);
        std::printf("%d tracks: %.0f ms from call to records, longest main-loop stall %.1f ms\n",
                    int(result.tracks.size()), total, stall);
        std::printf("memory of the program: %lld MiB before, %lld MiB with the records\n", before, rssMiB());
    }
    // Hands freed heap pages back to the system. Without it the allocator may hold on to them, and
    // they would still count as resident.
    malloc_trim(0);
    std::printf("memory after letting the records go: %lld MiB\n", rssMiB());

    for (const char* size : {"8", "32"}) {
        for (const char* as : {"text", "bytes"}) {
            // The size doubles as the route: "8" asks for /8.
            const Json params = {{"url", server.url(QStringLiteral("/") + size).toStdString()}, {"as", as}};
            const Json value = measured(source->invoke(QStringLiteral("read"), params), stall, total);
            // Only the script's own time is shown, the first element of its answer; stall and
            // total are left unused here.
            std::printf("%s MiB body as %s(): %lld ms in the script\n", size, as,
                        static_cast<long long>(value[0].get<qint64>()));
        }
    }
    bool closed = false;
    // The source is passed by value, so the coroutine's frame holds a reference of its own until
    // close() is through. closed must outlive the coroutine, which the loop below ensures by
    // running events until it is set.
    [](std::shared_ptr<plugin::PluginSource> s, bool& done) -> QCoro::Task<void> {
        QCoro::Task<void> closing = s->close();
        co_await std::move(closing);
        done = true;
    }(source, closed);
    while (!closed) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return 0;
}

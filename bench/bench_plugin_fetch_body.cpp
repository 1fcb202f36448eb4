// A fetch body's way from the program into a plug-in's script: a body served
// by this process over 127.0.0.1, fetched by the script in a real worker
// process and read with bytes(), text() or json(). Prints, for bodies of
// 1 MiB and 32 MiB, the median of the rounds as MB/s from the call to its
// answer (serving, the worker's fetch and the read in the script), and the
// time the script spent in the read alone.
// Usage: bench_plugin_fetch_body [rounds]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_args.h"
#include "core/files.h"
#include "plugin/plugin_worker.h"
#include "support/http_test_server.h"

namespace {

// The read's own time comes from the engine's clock, in whole milliseconds.
const char* readerSource = R"(
export async function read(p) {
  const r = await fetch(p.url);
  const start = Date.now();
  let size = 0;
  if (p.as === 'bytes') size = (await r.bytes()).length;
  else if (p.as === 'text') size = (await r.text()).length;
  else size = (await r.json()).length;
  return [Date.now() - start, size];
}
)";

// Text with a letter beyond ASCII now and then, as song lists have.
QByteArray textBody(qsizetype size)
{
    const QByteArray line = QByteArrayLiteral("Café del Mar - Entre dos aguas (live) 03:41\n");
    QByteArray body;
    body.reserve(size + line.size());
    while (body.size() < size) body.append(line);
    body.truncate(size);
    // A cut may split the last letter; plain letters end it.
    for (qsizetype i = std::max<qsizetype>(0, size - 4); i < size; ++i) body[i] = 'x';
    return body;
}

// A JSON array of track records with their lyrics, about `size` bytes: few
// enough values that the parsed 32 MiB still fit the engine's memory limit.
QByteArray jsonBody(qsizetype size)
{
    QByteArray lyrics;
    while (lyrics.size() < 2000) lyrics.append("La luna se esconde detr\\u00e1s del mar\\n");
    QByteArray body("[");
    body.reserve(size + 4096);
    for (int i = 0; body.size() < size - 4096; ++i) {
        if (i > 0) body.append(',');
        body.append(QByteArrayLiteral("{\"id\":\"") + QByteArray::number(i) +
                    QByteArrayLiteral("\",\"name\":\"Entre dos aguas\",\"duration\":241,\"lyrics\":\"") + lyrics +
                    QByteArrayLiteral("\"}"));
    }
    body.append(']');
    return body;
}

QByteArray bytesBody(qsizetype size)
{
    QByteArray body(size, Qt::Uninitialized);
    quint32 state = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        body[i] = char(state & 0xff);
    }
    return body;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = int(bench::counts(argc, argv, "bench_plugin_fetch_body [rounds]", {5}).front());

    HttpTestServer server;
    struct Body {
        const char* as;
        int mebibytes;
        QByteArray data;
    };
    std::vector<Body> bodies;
    for (const int mebibytes : {1, 32}) {
        const qsizetype size = qsizetype(mebibytes) * 1024 * 1024;
        bodies.push_back({"bytes", mebibytes, bytesBody(size)});
        bodies.push_back({"text", mebibytes, textBody(size)});
        bodies.push_back({"json", mebibytes, jsonBody(size)});
    }
    for (const Body& body : bodies) {
        server.route(QByteArray("/") + body.as + QByteArray::number(body.mebibytes),
                     HttpTestResponse::ok(body.data, "application/octet-stream"));
    }

    QTemporaryDir dir;
    const QString manifest =
        QStringLiteral(R"({"id":"body","name":"Body","permissions":{"network":["127.0.0.1:%1"]}})").arg(server.port());
    files::writeWhole(dir.path() + QStringLiteral("/plugin.json"), manifest.toUtf8());
    files::writeWhole(dir.path() + QStringLiteral("/index.js"), readerSource);

    plugin::Boot boot;
    boot.folder = dir.path();
    boot.dataDir = dir.path() + QStringLiteral("/data");
    boot.manifest = manifest.toUtf8();
    boot.language = QStringLiteral("en");

    plugin::PluginWorker worker(QStringLiteral("body"));
    QEventLoop loop;
    Json last;
    QObject::connect(&worker, &plugin::PluginWorker::message, [&](Json& m) {
        if (!m.is_array() || m.empty() || m[0] == "log") return;
        last = std::move(m);
        loop.quit();
    });
    QObject::connect(&worker, &plugin::PluginWorker::ended, [] {
        std::fprintf(stderr, "the worker ended\n");
        std::exit(1);
    });
    worker.start(boot);
    loop.exec();
    if (last[0] != "ready") return 1;

    std::printf("%-6s %8s %14s %16s\n", "read", "body", "call MB/s", "read in script");
    int id = 0;
    for (const Body& body : bodies) {
        std::vector<double> rates;
        std::vector<double> readMs;
        const std::string url = server.url(QStringLiteral("/%1%2").arg(body.as).arg(body.mebibytes)).toStdString();
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            worker.send(Json::array({"call", ++id, "read", {{"url", url}, {"as", body.as}}}));
            loop.exec();
            const double seconds = double(clock.nsecsElapsed()) / 1e9;
            if (last[0] != "result" || last[2] != true) {
                std::fprintf(stderr, "%s of %d MiB failed: %s\n", body.as, body.mebibytes, json::dump(last).c_str());
                return 1;
            }
            rates.push_back(double(body.data.size()) / 1e6 / seconds);
            readMs.push_back(last[3][0].get<double>());
        }
        std::printf("%-6s %5d MiB %14.0f %13.0f ms\n", body.as, body.mebibytes, median(rates), median(readMs));
    }
    worker.send(Json::array({"close"}));
    return 0;
}

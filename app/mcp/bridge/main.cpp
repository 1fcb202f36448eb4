// mlv_mcp_bridge --port <port> [--token <token>]
//
// Serves an MCP client that speaks over standard input and output (one
// JSON-RPC message per line) by carrying its messages to Melvanto's endpoint
// on 127.0.0.1:<port>. When nothing listens there, it starts the program
// beside its own folder (../melvanto) and waits for the endpoint.
#include <QCoreApplication>
#include <QDir>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "bridge.h"
#include "stdio_lines.h"

namespace {

// The program whose endpoint this is: bin/ holds the bridge, the program
// sits one folder up.
constexpr char kAppProgram[] = "../melvanto";

int usage(const char* problem)
{
    std::fprintf(stderr, "mlv_mcp_bridge: %s\nusage: mlv_mcp_bridge --port <1024-65535> [--token <token>]\n", problem);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    mcp_bridge::Options options;
    bool havePort = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray name(argv[i]);
        if (i + 1 >= argc) return usage("an option lacks its value");
        if (name == "--port") {
            bool ok = false;
            const int port = QByteArray(argv[++i]).toInt(&ok);
            if (!ok || port < 1024 || port > 65535) return usage("the port must be a number from 1024 to 65535");
            options.port = quint16(port);
            havePort = true;
        } else if (name == "--token") {
            options.token = QByteArray(argv[++i]);
            // Other users can read a process's command line: keep the token
            // there no longer than it takes to read it.
            std::memset(argv[i], 'x', std::strlen(argv[i]));
        } else {
            return usage("unknown option");
        }
    }
    if (!havePort) return usage("--port is required");

    // A client that went away must not end the bridge by a signal mid-write.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    options.appProgram = QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(kAppProgram));

    mcp_bridge::StdinLines input;
    mcp_bridge::Bridge bridge(options, [&input](const QByteArray& line) {
        if (!mcp_bridge::writeStdoutLine(line)) {
            input.pause();
            QCoreApplication::exit(0);
        }
    });
    QObject::connect(&input, &mcp_bridge::StdinLines::line, &bridge, [&](const QByteArray& line) {
        bridge.take(line);
        if (bridge.queued() >= mcp_bridge::Bridge::kMaxQueued) input.pause();
    });
    QObject::connect(&input, &mcp_bridge::StdinLines::tooLong, &bridge, &mcp_bridge::Bridge::takeTooLong);
    QObject::connect(&input, &mcp_bridge::StdinLines::ended, &bridge, &mcp_bridge::Bridge::endOfInput);
    QObject::connect(&bridge, &mcp_bridge::Bridge::progressed, &input, [&] {
        if (bridge.queued() < mcp_bridge::Bridge::kMaxQueued) input.resume();
    });
    QObject::connect(&bridge, &mcp_bridge::Bridge::finished, &app, [] { QCoreApplication::exit(0); });
    return QCoreApplication::exec();
}

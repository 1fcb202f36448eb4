#pragma once

// The official MCP TypeScript SDK client (sdk_client/client.mjs under node),
// run by a test: its steps are the JSON lines it prints. The build installs
// the SDK beside the script.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <optional>

#include "core/json.h"

inline const QString kClientDir = QStringLiteral(MELVANTO_MCP_SDK_CLIENT_DIR);

// The node program, followed by what it prints step by step.
class NodeClient {
public:
    NodeClient(const QString& node, const QStringList& arguments)
    {
        process.setWorkingDirectory(kClientDir);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { errors += process.readAllStandardError(); });
        process.start(node, QStringList{kClientDir + QStringLiteral("/client.mjs")} + arguments);
    }
    ~NodeClient()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Waits for the step of that name; on failure `problem` tells why.
    std::optional<Json> waitFor(const QString& step, QString& problem)
    {
        const auto seen = [&]() -> std::optional<Json> {
            for (const Json& line : lines)
                if (line.value("step", "") == step.toStdString()) return line;
            return std::nullopt;
        };
        // What went wrong shows up below, in the steps that are missing.
        (void)QTest::qWaitFor([&] { return seen() || failure() || process.state() == QProcess::NotRunning; }, 60000);
        readLines();
        if (auto line = seen()) return line;
        problem = QStringLiteral("no \"%1\" step; ").arg(step);
        if (auto failed = failure()) problem += QString::fromStdString(json::dump(*failed)) + u' ';
        problem += QStringLiteral("output: ") + QString::fromUtf8(output) + QStringLiteral(" errors: ") +
                   QString::fromUtf8(errors);
        return std::nullopt;
    }

    QProcess process;
    QList<Json> lines;
    QByteArray output;
    QByteArray errors;

private:
    std::optional<Json> failure() const
    {
        for (const Json& line : lines)
            if (line.value("step", "") == "error") return line;
        return std::nullopt;
    }
    void readLines()
    {
        const QByteArray more = process.readAllStandardOutput();
        output += more;
        pending_ += more;
        qsizetype end;
        while ((end = pending_.indexOf('\n')) >= 0) {
            const Json line = Json::parse(pending_.left(end).toStdString(), nullptr, false);
            pending_.remove(0, end + 1);
            if (line.is_object()) lines.append(line);
        }
    }
    QByteArray pending_;
};

// The node program, or empty with the reason in skip; a failed SDK install is
// a failure, not a skip.
inline QString nodeForSdkClient(QString& skip, QString& failure)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        skip = QStringLiteral("node is not installed (Debian's package nodejs): the SDK client cannot run");
        return {};
    }
    QFile installError(kClientDir + QStringLiteral("/install-error.txt"));
    if (installError.open(QIODevice::ReadOnly)) {
        failure =
            QStringLiteral("the build could not install the MCP SDK: ") + QString::fromUtf8(installError.readAll());
        return {};
    }
    if (!QFile::exists(kClientDir + QStringLiteral("/node_modules/@modelcontextprotocol/sdk/package.json"))) {
        failure = QStringLiteral("the MCP SDK is not installed; build the target mcp_sdk_client_packages");
        return {};
    }
    return node;
}

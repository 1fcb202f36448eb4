#pragma once

#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <optional>

#include "core/json.h"

// What the program and a plug-in's worker process say to each other. Every
// message is a JSON list whose first element is its tag:
//
//   program -> worker: ["call", id, op, params|null], ["setting", key, value],
//                      ["language", tag], ["answer", id, ok, value|text], ["close"]
//   worker -> program: ["ready", [names]], ["failed", text], ["result", id, true, value],
//                      ["result", id, false, [code, text]], ["ask", id, kind, payload],
//                      ["log", level, text], ["broken", text], ["closed"]
//
// The first message on a new worker's channel is the boot record (below),
// sent by the program. A message with an unknown tag is ignored by both sides.
namespace plugin {

// The operations a plug-in may offer, in their fixed order.
const QStringList& pluginOps();

// Every limit of a worker; tests shorten them.
struct WorkerLimits {
    std::chrono::milliseconds entry{5000};             // one engine entry (script, jobs)
    std::chrono::milliseconds grace{3000};             // beyond the entry budget before the watchdog ends the process
    std::chrono::milliseconds load{30000};             // loading the main module
    std::chrono::milliseconds call{30000};             // an operation
    std::chrono::milliseconds stream{60000};           // "stream"
    std::chrono::milliseconds signIn{600000};          // "signIn"
    std::chrono::milliseconds fetchWait{60000};        // response head, and each gap in a response body
    std::chrono::milliseconds connect{15000};          // a fetch's connection
    std::chrono::milliseconds programKeep{60000};      // an ended program stays reachable this long
    qint64 addressSpace = qint64(2048) * 1024 * 1024;  // of the whole process

    // The time-out of a call of this operation.
    std::chrono::milliseconds forOp(const QString& op) const
    {
        return op == QLatin1String("signIn") ? signIn : op == QLatin1String("stream") ? stream : call;
    }

    Json toJson() const;
    static WorkerLimits fromJson(const Json& value);
};

// A limit as its messages tell it: whole seconds, rounded up, at least 1.
inline qint64 wholeSeconds(std::chrono::milliseconds limit)
{
    return std::max<qint64>(1, (limit.count() + 999) / 1000);
}

// The start record a new worker receives.
struct Boot {
    QString folder;       // the plug-in's folder
    QString dataDir;      // <support>/plugin-data/<id>
    QByteArray manifest;  // plugin.json exactly as read
    QString language;     // the plug-in language tag
    QMap<QString, QString> settings;
    std::optional<Json> proxy;  // HttpProxy::toJson, or none
    bool allowPrograms = false;
    WorkerLimits limits;

    Json toJson() const;
    static Boot fromJson(const Json& value);
};

// How a worker process ends when it did not end by itself.
namespace worker_exit {
// The watchdog ended it: an engine entry overran its budget and the grace.
inline constexpr int unresponsive = 70;
// The boot record or the plug-in's runtime could not be set up.
inline constexpr int setupFailed = 71;
}  // namespace worker_exit

// An id as the worker writes it (at most 18 digits) right after `head` at the
// start of `text`, and where its digits end; none when no digit follows.
struct WrittenId {
    qint64 id = 0;
    qsizetype end = 0;
};
std::optional<WrittenId> idAfter(QByteArrayView text, QByteArrayView head);

// The call a result's frame answers, read from the frame's first bytes as the
// worker writes them (["result",<id>,...); none for any other frame. For a
// result that cannot be read whole.
std::optional<qint64> resultIdOf(QByteArrayView frameHead);

// The process name of a plug-in's worker, cut to the system's 15 bytes.
QByteArray processName(const QString& pluginId);

// An error text of a plug-in as the worker sends it: cut to what a toast or
// an error line can show, so that a script's huge message never crosses.
inline constexpr qsizetype maxErrorText = 256;
QString cutErrorText(const QString& text);

}  // namespace plugin

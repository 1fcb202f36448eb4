#pragma once

#include <QBasicTimer>
#include <QByteArray>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "net/proxy.h"
#include "plugin/plugin_locale.h"
#include "plugin/plugin_manifest.h"
#include "plugin/qjs.h"
#include "plugin/worker_protocol.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace plugin {

class ChildPrograms;
class Watchdog;

// How a pending call or the module load ended.
struct Outcome {
    bool ok = false;
    Json value;       // when ok
    QString code;     // when not ok
    QString message;  // when not ok
    // When ok and not empty: the value as the script's JSON text, which
    // stands for `value` and crosses to the program as it is.
    QByteArray valueText;

    static Outcome success(Json value) { return {true, std::move(value), {}, {}, {}}; }
    static Outcome successText(QByteArray json) { return {true, {}, {}, {}, std::move(json)}; }
    static Outcome failure(QString code, QString message)
    {
        return {false, {}, std::move(code), std::move(message), {}};
    }
    // The value, parsed from its text when it came as one.
    Json parsedValue() const;
    // The value's compact JSON text.
    QByteArray jsonText() const;
};

// The script host of one plug-in, inside its worker process: owns the
// plug-in's engine, evaluates the prelude, loads the main module, calls its
// exports and answers its host operations. Everything runs on the worker's
// one thread; the engine is entered only by _enter (and once for the prelude).
class PluginRuntime : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const Outcome&)>;
    // Live timers beyond this many refuse a new one.
    static constexpr qsizetype maxTimers = 1000;
    // The program's answer to an ask: ok with a value, or a failure text.
    using Answer = std::function<void(bool ok, const Json& valueOrText)>;
    using AskCallback = std::function<void(const QString& kind, const Json& payload, Answer answer)>;
    using LogCallback = std::function<void(const QString& level, const QString& message)>;

    PluginRuntime(const Boot& boot, PluginManifest manifest, AskCallback ask, LogCallback log, Watchdog& watchdog);
    ~PluginRuntime() override;

    // Loads the main module; the value is the list of exported function names.
    void load(Done done);
    // Calls an export with its parameters (null: none).
    void call(const QString& op, const Json& params, Done done);
    // The same with the operation's JSON string and the parameters' JSON
    // text (an object, or null), written as they came from the program.
    void callWritten(const QString& op, QByteArrayView opText, QByteArrayView paramsText, Done done);

    void setSetting(const QString& key, const QString& value) { settings_[key] = value; }
    // A new tag drops the plug-in's cached message table.
    void setLanguage(const QString& tag);
    const QString& language() const { return language_; }
    // The plug-in's name, from its manifest.
    const QString& name() const { return manifest_.info.name; }

    // Set once the runtime disabled itself (time budget or memory).
    std::function<void(const QString& text)> onBroken;
    const std::optional<QString>& broken() const { return broken_; }

    // The network permission for one address.
    bool allows(const QUrl& url) const;
    // Whether an allowed address may lead to this computer: its host is
    // named explicitly by the permission.
    bool reachesLocal(const QUrl& url) const;

    // Stops timers, requests and programs, fails what is pending and
    // releases the engine.
    void dispose();

private:
    using Clock = std::chrono::steady_clock;
    // A call or the load waiting for the script; it ends with onTimeout
    // when the script takes it past its deadline. One timer of this object
    // serves every deadline: it is set for the earliest and stays set when
    // a call settles, so a run of calls sets it once, not once per call.
    struct Pending {
        Done done;
        QString op;
        Clock::time_point deadline;
        std::function<Outcome()> onTimeout;  // made only when it happens
    };

    void timerEvent(QTimerEvent* event) override;
    // Sets the timer for the earliest deadline left, or stops it.
    void _setDeadlineTimer();

    std::optional<JsRuntime::Reply> _host(QByteArrayView op, QByteArrayView data);
    // Enters the engine with what it is to do: the JSON text of a list of
    // the entry's kind and its arguments, which the prelude takes from the
    // host. The text the engine runs is the same for every entry, so it is
    // compiled only once.
    void _enter(std::string what);
    void _settle(const Json& args);
    // Ends the call a settle names whose text the program could not read
    // (a value nested deeper than it reads) with an error in its place.
    void _settleUnreadable(QByteArrayView data);
    // A success settled as the prelude writes it; false for any other text.
    bool _settleWritten(QByteArrayView data);
    void _resolve(qint64 id, bool ok, const Json& value);
    void _failAll(const Outcome& outcome);
    void _wait(qint64 id, QString op, std::chrono::milliseconds timeout, std::function<Outcome()> onTimeout, Done done);
    void _complete(qint64 id, const Outcome& outcome);
    void _disable(const QString& text, const QString& error);
    // Stops a worker that keeps a core busy with no call in flight for
    // longer than a call may take.
    void _checkBusy();
    // How asynchronous work ends: ok with a value, or failed with
    // {name, message, code?}.
    using LaterDone = std::function<void(bool ok, const Json& value)>;
    // Starts work on the event loop; its value or failure resolves the
    // script's operation `id` (a member of args).
    void _later(const Json& args, std::function<void(LaterDone)> work);

    // Host operations.
    QString _module(const QString& name) const;
    Json _info() const;
    void _timer(const Json& args);
    void _clearTimer(const Json& args);
    std::optional<QString> _storage(const QString& op, const Json& args);
    QString _translate(const Json& args);
    void _openUrl(const Json& args);
    void _signInPrompt(const Json& args);
    void _webSignIn(const Json& args);

    // Script fetch.
    void _fetchStart(const Json& args);
    QCoro::Task<void> _fetch(qint64 id, QUrl url, Json args);
    void _abort(const Json& args);
    JsRuntime::Reply _body(const Json& args);

    PluginManifest manifest_;
    QString folder_;
    QString dataDir_;
    QString language_;
    LogCallback log_;
    AskCallback ask_;
    QMap<QString, QString> settings_;
    std::optional<net::HttpProxy> proxy_;
    bool allowPrograms_ = false;
    WorkerLimits limits_;
    Watchdog& watchdog_;
    QNetworkAccessManager* http_ = nullptr;
    std::unique_ptr<JsRuntime> js_;
    std::optional<QString> broken_;
    QByteArray entry_;  // the running entry's list, until the prelude takes it
    qint64 callCounter_ = 0;
    qint64 bodyCounter_ = 0;
    std::map<qint64, Pending> pending_;
    QBasicTimer deadlineTimer_;
    Clock::time_point deadlineTimerFor_;
    std::vector<std::pair<qint64, Outcome>> settled_;  // during the running entry
    QHash<qint64, QTimer*> timers_;
    QHash<qint64, QNetworkReply*> inFlight_;
    QSet<qint64> aborted_;
    std::deque<std::pair<qint64, QByteArray>> bodies_;
    std::optional<Json> store_;
    std::optional<PluginMessages> messages_;
    std::unique_ptr<ChildPrograms> programs_;
    bool disposed_ = false;
    QTimer* busyCheck_ = nullptr;
    QElapsedTimer busySince_;
    qint64 busyMark_ = 0;
    std::chrono::nanoseconds busyFor_{};

public:
    // Limits of the storage file and of stored response bodies.
    static constexpr qsizetype maxStorageChars = 8 * 1024 * 1024;
    static constexpr qsizetype maxBodyBytes = 32 * 1024 * 1024;
    static constexpr size_t maxStoredBodies = 32;
    static constexpr int maxRedirects = 10;
};

}  // namespace plugin

/*
 * Runs one plug-in's script in a JsRuntime and carries calls, timers and answers between it and
 * the program. A call is filed in pending_ with a deadline and handed to the script by _enter();
 * the script comes back through _host(), whose settle operation collects outcomes in settled_, and
 * _enter() delivers them once the engine is left. Timers and asynchronous operations enter from
 * the event loop, because the engine cannot be entered from inside a host function. An entry over
 * its budget, a refused allocation or long unasked work ends in _disable(), which fails what is
 * pending and refuses later calls.
 */
#include "plugin/worker/plugin_runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSysInfo>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "core/files.h"
#include "core/lenient.h"
#include "l10n/l10n.h"
#include "plugin/call_deadlines.h"
#include "plugin/host_error.h"
#include "plugin/js_error.h"
#include "plugin/network_permission.h"
#include "plugin/plugin_error.h"
#include "plugin/qjs.h"
#include "plugin/worker/child_programs.h"
#include "plugin/worker/host_ops.h"
#include "plugin/worker/utf8_repair.h"
#include "plugin/worker/watchdog.h"

namespace plugin {

namespace {

// The prelude is a Qt resource built into the program. A missing one throws out of the
// constructor, so no runtime exists without it.
QString preludeText()
{
    QFile file(QStringLiteral(":/plugin/prelude.js"));
    if (!file.open(QIODevice::ReadOnly)) throw StateError(QStringLiteral("the prelude is missing"));
    return QString::fromUtf8(file.readAll());
}

QString jsonText(const Json& value) { return json::toQString(json::dump(value)); }

// A timer may be dropped from inside its own tick.
void dropTimer(QTimer* timer)
{
    if (!timer) return;
    timer->stop();
    // Deleted later, not now: the timer may be emitting its timeout, and its connected lambda with
    // the captured id must outlive that call.
    timer->deleteLater();
}

// How the prelude writes every settle: {"id":<digits>,...
constexpr QByteArrayView settleHead = "{\"id\":";

// Nanoseconds this thread ran or waited to run: a thread that never goes
// idle comes close to the time passed, however busy the machine is.
qint64 threadDemand()
{
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        // The first field is time on the processor, the second time spent waiting for one:
        // "4000000 1000000 12" gives 5 ms.
        if (fields.size() >= 2) return fields[0].toLongLong() + fields[1].toLongLong();
    }
    // Without that file only processor time counts, so on a crowded machine a busy thread looks
    // less busy. Both sources describe the calling thread, so two readings compare only when taken
    // on the same one.
    timespec used{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return qint64(used.tv_sec) * 1000000000 + used.tv_nsec;
}

}  // namespace

Json Outcome::parsedValue() const
{
    // Empty text means that the outcome carries a parsed value instead; _settleWritten() lets no
    // empty value through, so the two cases cannot mix.
    if (valueText.isEmpty()) return value;
    try {
        return json::parse(valueText);
    } catch (const std::exception&) {
        // The text was cut out of the script's answer without being parsed, so it can still turn
        // out not to be JSON. The reader then gets null.
        return {};
    }
}

QByteArray Outcome::jsonText() const
{
    if (!valueText.isEmpty()) return valueText;
    return QByteArray::fromStdString(json::dump(value));
}

PluginRuntime::PluginRuntime(const Boot& boot, PluginManifest manifest, AskCallback ask, LogCallback log,
                             Watchdog& watchdog)
    : manifest_(std::move(manifest)),
      folder_(boot.folder),
      dataDir_(boot.dataDir),
      language_(boot.language),
      log_(std::move(log)),
      ask_(std::move(ask)),
      settings_(boot.settings),
      allowPrograms_(boot.allowPrograms),
      limits_(boot.limits),
      watchdog_(watchdog)
{
    if (boot.proxy) proxy_ = net::HttpProxy::fromJson(*boot.proxy);
    // Set up before the engine, like the programs below, because the prelude already runs in this
    // constructor and may call _host().
    http_ = new QNetworkAccessManager(this);
    net::applyProxy(http_, proxy_);
    // Qt does not follow redirects by itself and, with 0 below, sets no transfer time-out of its
    // own.
    http_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    http_->setTransferTimeout(0);

    programs_ = std::make_unique<ChildPrograms>(
        ChildPrograms::Setup{manifest_.programs, folder_, allowPrograms_, proxy_, limits_.programKeep},
        [this](const Json& args, std::function<void(LaterDone)> work) { _later(args, std::move(work)); });
    js_ = std::make_unique<JsRuntime>([this](QByteArrayView op, QByteArrayView data) { return _host(op, data); },
                                      limits_.entry);
    // Declared before the eval so that the watchdog covers the prelude's run as well.
    Watchdog::Entry entry(watchdog_);
    js_->eval(preludeText(), QStringLiteral("<prelude>"));

    busyCheck_ = new QTimer(this);
    connect(busyCheck_, &QTimer::timeout, this, &PluginRuntime::_checkBusy);
    // A quarter of the call limit, kept within 50 to 1000 ms: a limit of 2 s checks every 500 ms,
    // one of 10 s every second, one of 100 ms every 50 ms.
    busyCheck_->start(std::clamp(limits_.call / 4, std::chrono::milliseconds(50), std::chrono::milliseconds(1000)));
    busySince_.start();
    busyMark_ = threadDemand();
}

// Adds up the time of consecutive ticks in which the thread was at least 80 % busy without a call
// in flight, and disables the plug-in when the sum passes the call limit. One calm tick, or one
// with a call pending, starts the sum again. With a limit of 2 s and ticks of 500 ms this takes
// about four or five busy ticks in a row.
void PluginRuntime::_checkBusy()
{
    const qint64 demand = threadDemand();
    const qint64 elapsedNs = busySince_.nsecsElapsed();
    const bool busy = elapsedNs > 0 && double(demand - busyMark_) >= 0.8 * double(elapsedNs);
    // The mark and the clock move on together on each tick, also on one that returns early, so
    // that demand and elapsed time span the same interval.
    busyMark_ = demand;
    busySince_.restart();
    // Busy with a call in flight is the call's business (its time-out); busy
    // with none is work that nobody asked for, such as a chain of timers.
    if (!busy || !pending_.empty() || broken_ || disposed_) {
        busyFor_ = {};
        return;
    }
    busyFor_ += std::chrono::nanoseconds(elapsedNs);
    if (busyFor_ <= limits_.call) return;
    _disable(l10n::L().pluginErrTimeoutDisabled(wholeSeconds(limits_.call)),
             QStringLiteral("busy for %1 ms with no call in flight")
                 .arg(std::chrono::duration_cast<std::chrono::milliseconds>(busyFor_).count()));
}

PluginRuntime::~PluginRuntime() { dispose(); }

void PluginRuntime::setLanguage(const QString& tag)
{
    if (tag == language_) return;
    language_ = tag;
    // Drops the translations of the old language; _translate() loads the new ones when a text is
    // next asked for.
    messages_.reset();
}

void PluginRuntime::load(Done done)
{
    const auto onTimeout = [] { return Outcome::failure({}, l10n::L().pluginErrLoadTimeout()); };
    // The load waits under the fixed id 0 and ends like a call, by a settle or its deadline. Of
    // the answer only the strings in an array are kept: ["a",1,"b"] becomes ["a","b"], and
    // anything but an array becomes an empty list.
    _wait(0, QStringLiteral("load"), limits_.load, onTimeout, [done = std::move(done)](const Outcome& outcome) {
        if (!outcome.ok) return done(outcome);
        Json names = Json::array();
        const Json value = outcome.parsedValue();
        if (value.is_array()) {
            for (const Json& name : value)
                if (name.is_string()) names.push_back(name);
        }
        done(Outcome::success(names));
    });
    _enter(json::dump(Json::array({"load", json::toStd(manifest_.main)})));
}

void PluginRuntime::call(const QString& op, const Json& params, Done done)
{
    const std::string opText = json::dump(json::toStd(op));
    // Parameters that are not an object reach the script as null.
    const std::string paramsText = params.is_object() ? json::dump(params) : std::string("null");
    callWritten(op, QByteArrayView(opText), QByteArrayView(paramsText), std::move(done));
}

// Takes the operation and its parameters as finished JSON and joins them without parsing, so the
// caller must pass valid JSON in both. Id 7 with "find" and {"q":1} becomes
// ["call",7,"find",{"q":1}]. A broken or disposed runtime answers through done at once, before an
// id is taken.
void PluginRuntime::callWritten(const QString& op, QByteArrayView opText, QByteArrayView paramsText, Done done)
{
    if (broken_) return done(Outcome::failure({}, *broken_));
    if (disposed_) return done(Outcome::failure({}, l10n::L().pluginErrClosed()));
    const qint64 id = ++callCounter_;
    const std::chrono::milliseconds timeout = limits_.forOp(op);
    const auto onTimeout = [op, timeout] {
        return Outcome::failure({}, l10n::L().pluginErrOpTimeout(op, wholeSeconds(timeout)));
    };
    // Filed before the entry, because the script may settle the call during that very entry;
    // _complete() would otherwise find nothing to end.
    _wait(id, op, timeout, onTimeout, std::move(done));
    std::string entry;
    // The fixed characters and the longest id need 30 bytes, so the string does not grow while it
    // is joined.
    entry.reserve(size_t(opText.size() + paramsText.size()) + 32);
    entry += "[\"call\",";
    entry += std::to_string(id);
    entry += ',';
    entry.append(opText.data(), size_t(opText.size()));
    entry += ',';
    entry.append(paramsText.data(), size_t(paramsText.size()));
    entry += ']';
    _enter(std::move(entry));
}

void PluginRuntime::_wait(qint64 id, QString op, std::chrono::milliseconds timeout, std::function<Outcome()> onTimeout,
                          Done done)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    pending_[id] = Pending{std::move(done), std::move(op), deadline, std::move(onTimeout)};
    // One timer serves all waiting calls. It is set again only when the new deadline comes before
    // the one it is armed for; a later deadline is picked up when the timer next fires.
    if (!deadlineTimer_.isActive() || deadline < deadlineTimerFor_) _setDeadlineTimer();
}

void PluginRuntime::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != deadlineTimer_.timerId()) return QObject::timerEvent(event);
    deadlineTimer_.stop();
    const Clock::time_point now = Clock::now();
    // The ids are collected first, because each time-out runs a callback that may add or remove
    // entries of pending_ and so upset a loop over the map.
    std::vector<qint64> due;
    for (const auto& [id, pending] : pending_)
        if (pending.deadline <= now) due.push_back(id);
    // Several due at once (a busy worker) end in the order of their deadlines.
    std::stable_sort(due.begin(), due.end(),
                     [this](qint64 a, qint64 b) { return pending_.at(a).deadline < pending_.at(b).deadline; });
    for (const qint64 id : due) {
        const auto pending = pending_.find(id);
        if (pending == pending_.end()) continue;  // ended by an earlier one's time-out
        const Outcome onTimeout = pending->second.onTimeout();
        // Ends the wait, not the script: a settle that comes later for this id finds no entry and
        // is ignored.
        _complete(id, onTimeout);
    }
    // The timer was stopped above, so the deadlines that remain need it set again.
    _setDeadlineTimer();
}

void PluginRuntime::_setDeadlineTimer() { armForEarliest(pending_, deadlineTimer_, deadlineTimerFor_, this); }

void PluginRuntime::_complete(qint64 id, const Outcome& outcome)
{
    const auto it = pending_.find(id);
    if (it == pending_.end()) return;  // unknown, timed out or already settled
    Pending pending = std::move(it->second);
    // Taken out before the callback runs, so that a call is answered once even if the callback
    // comes back into this runtime.
    pending_.erase(it);
    pending.done(outcome);
}

void PluginRuntime::_failAll(const Outcome& outcome)
{
    std::map<qint64, Pending> snapshot;
    // The callbacks run over a map that is no longer pending_, so what they start does not disturb
    // the loop. Callers set broken_ or disposed_ first, which makes a new call from a callback
    // fail straight away.
    snapshot.swap(pending_);
    deadlineTimer_.stop();
    for (auto& [id, pending] : snapshot) pending.done(outcome);
}

bool PluginRuntime::_settleWritten(QByteArrayView data)
{
    // {"id":<digits>,"ok":true,"value":<JSON>} exactly as the prelude writes
    // a success: the value's text is kept whole, neither parsed here nor
    // written again for the program.
    static constexpr QByteArrayView middle = ",\"ok\":true,\"value\":";
    const std::optional<WrittenId> written = idAfter(data, settleHead);
    if (!written || !data.endsWith('}') || !data.sliced(written->end).startsWith(middle)) return false;
    const qint64 id = written->id;
    const qsizetype valueFrom = written->end + middle.size();
    // In {"id":7,"ok":true,"value":[1]} the digits end at 7 and the middle part is 19 long, so the
    // value starts at 26. Of the 30 bytes the last is the closing brace, which leaves 30 - 1 - 26
    // = 3 bytes: [1].
    const qsizetype valueLength = data.size() - 1 - valueFrom;
    if (valueLength <= 0) return false;
    // A copy of its own, because the engine's bytes are valid only during the host call and the
    // outcome is delivered after it.
    QByteArray text = data.sliced(valueFrom, valueLength).toByteArray();
    // Too deep to parse: the full reading refuses it as before.
    if (!json::nestingWithin(text, json::kMaxDepth)) return false;
    settled_.emplace_back(id, Outcome::successText(std::move(text)));
    return true;
}

// Ends a call whose answer cannot be parsed, by the id at the head of the text, so that the caller
// hears of it now and not at the time-out.
void PluginRuntime::_settleUnreadable(QByteArrayView data)
{
    // A text that does not start as the prelude writes a settle names no
    // call to end.
    const std::optional<WrittenId> written = idAfter(data, settleHead);
    if (!written) return;
    const qint64 id = written->id;
    const auto pending = pending_.find(id);
    // The operation's name only serves the message. If the call is gone, the name stays empty and
    // _complete() drops the outcome anyway.
    const QString op = pending == pending_.end() ? QString() : pending->second.op;
    settled_.emplace_back(id, Outcome::failure({}, l10n::L().pluginErrUnreadableResult(name(), op)));
}

void PluginRuntime::_settle(const Json& args)
{
    const qint64 id = models::_i(models::field(args, "id"));
    const Json& ok = models::field(args, "ok");
    // Delivered once the entry is over: an entry that ends the plug-in (out
    // of memory, even when the script caught it) fails what it settled.
    if (ok.is_boolean() && ok.get<bool>()) {
        // Reached by a success that _settleWritten() turned down, such as one written with other
        // spacing or member order.
        settled_.emplace_back(id, Outcome::success(models::field(args, "value")));
        return;
    }
    const Json& error = models::_map(models::field(args, "error"));
    const auto text = [&](const char* key) {
        const Json& v = models::field(error, key);
        // An absent code or message becomes an empty string; textForm() alone would turn it into
        // the word "null".
        return v.is_null() ? QString() : models::textForm(v);
    };
    settled_.emplace_back(id, Outcome::failure(text("code"), text("message")));
}

// Hands the result of an asynchronous operation to the script, as in ["resolve",5,true,"x"]. It
// enters the engine, so it must run from the event loop and not from inside _host(). On a broken
// or disposed runtime _enter() drops it.
void PluginRuntime::_resolve(qint64 id, bool ok, const Json& value)
{
    std::string entry = "[\"resolve\",";
    entry += std::to_string(id);
    entry += ok ? ",true," : ",false,";
    entry += json::dump(value);
    entry += ']';
    _enter(std::move(entry));
}

// The way into the script after the prelude has run. The text waits in entry_, a short fixed
// script makes the prelude fetch it with the "entry" operation, and pump() then runs the promise
// reactions that follow.
void PluginRuntime::_enter(std::string what)
{
    if (broken_ || !js_ || js_->disposed()) return;
    entry_ = QByteArray::fromStdString(what);
    try {
        {
            // The inner block ends this watch before the next begins, so the script and its
            // pending jobs are each timed on their own, as eval and pump each have their own
            // budget.
            Watchdog::Entry entry(watchdog_);
            js_->evalUtf8(QByteArrayLiteral("__mlv.enter()"));
        }
        Watchdog::Entry entry(watchdog_);
        js_->pump();
    } catch (const JsError& error) {
        // Running out of time or memory disables the plug-in for good. Any other uncaught error is
        // only logged, and the calls that were settled before it still get their answers below.
        if (error.interrupted())
            _disable(l10n::L().pluginErrTimeoutDisabled(wholeSeconds(limits_.entry)), error.message());
        else if (error.outOfMemory())
            _disable(l10n::L().pluginErrOomDisabled(), error.message());
        else if (log_)
            log_(QStringLiteral("error"), error.message());
    }
    entry_.clear();  // not taken when the entry failed before the prelude ran
    // A disabling entry has failed them all already.
    for (auto& [id, outcome] : std::exchange(settled_, {}))
        if (!broken_) _complete(id, outcome);
}

void PluginRuntime::_disable(const QString& text, const QString& error)
{
    // Set before anything is called back, so that a call made from the log or from a failing
    // call's callback is refused. The first text stays the answer to later calls, as nothing here
    // clears it.
    broken_ = text;
    if (log_) log_(QStringLiteral("error"), text + QLatin1Char('\n') + error);
    _failAll(Outcome::failure({}, text));
    if (onBroken) onBroken(text);
}

void PluginRuntime::dispose()
{
    if (disposed_) return;
    // Set first, so that a callback below which disposes again returns at once and one which
    // starts a call is refused. The engine goes last, after the timers, requests and programs that
    // could enter it.
    disposed_ = true;
    busyCheck_->stop();
    for (QTimer* timer : std::as_const(timers_)) dropTimer(timer);
    timers_.clear();
    // abort() makes a reply report its end at once, and a handler may then remove it from
    // inFlight_; the loop therefore runs over a copy.
    const auto requests = inFlight_;
    inFlight_.clear();
    for (QNetworkReply* reply : requests) reply->abort();
    programs_->dispose();
    _failAll(Outcome::failure({}, l10n::L().pluginErrClosed()));
    if (js_) js_->dispose();
}

bool PluginRuntime::allows(const QUrl& url) const
{
    // Worked out anew from the current settings on each question, so nothing needs to be refreshed
    // when they change.
    return NetworkPermission(manifest_, allowPrograms_, settings_).allows(url);
}

bool PluginRuntime::reachesLocal(const QUrl& url) const
{
    return NetworkPermission(manifest_, allowPrograms_, settings_).reachesLocal(url);
}

// ---- Host operations -------------------------------------------------------------

namespace {

// The arguments' object; none when the text is not JSON the program could
// read (nested too deep).
std::optional<Json> argsOf(QByteArrayView data)
{
    try {
        // Parses the engine's bytes in place without copying them, which holds because the parse
        // is over before the host call returns. JSON that is not an object counts as no arguments.
        Json value = json::parse(QByteArray::fromRawData(data.data(), data.size()));
        return value.is_object() ? std::move(value) : Json::object();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Serves each __host() call of the script, during the entry and on its stack. "entry", "module"
// and a settle in the usual form are handled before the arguments are parsed, since the first two
// carry no JSON object and the third can skip the cost. No reply gives the script undefined, and a
// thrown HostError becomes a script Error.
std::optional<JsRuntime::Reply> PluginRuntime::_host(QByteArrayView op, QByteArrayView engineData)
{
    // Everything a script hands over may cross on to the program: text that
    // is not well-formed becomes U+FFFD here, not an answer nobody can read.
    const QByteArray repaired = repairedJsonText(QByteArray::fromRawData(engineData.data(), engineData.size()));
    const QByteArrayView data(repaired);
    if (op == "entry") {
        // Once per entry: a script that asks again gets nothing.
        if (entry_.isEmpty()) return std::nullopt;
        return JsRuntime::Reply::ofUtf8(std::exchange(entry_, {}));
    }
    if (op == "module") return _module(QString::fromUtf8(data));
    if (op == "settle" && _settleWritten(data)) return std::nullopt;
    const std::optional<Json> parsed = argsOf(data);
    if (op == "settle" && !parsed) {
        _settleUnreadable(data);
        return std::nullopt;
    }
    // Arguments that cannot be read count as an empty object, so the operation below applies its
    // own rule for missing members.
    const Json args = parsed.value_or(Json::object());
    if (op == "info") return jsonText(_info());
    if (op == "log") {
        if (log_)
            log_(models::textForm(models::field(args, "level")), models::textForm(models::field(args, "message")));
        return std::nullopt;
    }
    if (op == "settle") {
        _settle(args);
        return std::nullopt;
    }
    if (op == "timer") {
        _timer(args);
        return std::nullopt;
    }
    if (op == "clearTimer") {
        _clearTimer(args);
        return std::nullopt;
    }
    if (op == "fetch") {
        _fetchStart(args);
        return std::nullopt;
    }
    if (op == "abort") {
        _abort(args);
        return std::nullopt;
    }
    if (op == "body") return _body(args);
    if (op.startsWith("storage.")) return _storage(QString::fromUtf8(op), args);
    if (op == "language") return jsonText(json::toStd(language_));
    if (op == "t") return jsonText(json::toStd(_translate(args)));
    if (op == "setting") return jsonText(json::toStd(settings_.value(models::textForm(models::field(args, "key")))));
    if (op == "openURL") {
        _openUrl(args);
        return std::nullopt;
    }
    if (op == "md5") return jsonText(json::toStd(md5Hex(stringMember(args, "text"))));
    if (op == "aesEcbEncrypt")
        return jsonText(json::toStd(aesEcbHex(stringMember(args, "key"), stringMember(args, "text"))));
    if (op == "signInPrompt") {
        _signInPrompt(args);
        return std::nullopt;
    }
    if (op == "webSignIn") {
        _webSignIn(args);
        return std::nullopt;
    }
    if (const QString name = QString::fromUtf8(op); ChildPrograms::handles(name)) return programs_->host(name, args);
    throw HostError(QStringLiteral("unknown host op: ") + QString::fromUtf8(op));
}

// Reads a source file of the plug-in by its relative name. The path is tested twice: as text,
// which settles any "..", and again after links are resolved, because a link inside the folder may
// point out of it.
QString PluginRuntime::_module(const QString& name) const
{
    const QString root = QFileInfo(folder_).canonicalFilePath();
    const auto inside = [&](const QString& path) {
        // The slash keeps a sibling apart: with the root /p/a, the path /p/ab/x.js does not count
        // as inside. An empty root, from a folder that does not exist, refuses every name.
        return !root.isEmpty() && path.startsWith(root + QLatin1Char('/'));
    };
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + name);
    // lib/../x.js is cleaned to a path inside and passes, while ../x.js ends up outside. An
    // absolute name needs its own test, since joined to the root it would look like a path inside.
    if (QDir::isAbsolutePath(name) || !inside(joined)) throw HostError(QStringLiteral("outside the plugin: ") + name);
    const QFileInfo file(joined);
    if (!file.exists()) throw HostError(QStringLiteral("no such file: ") + name);
    const QString real = file.canonicalFilePath();
    if (!inside(real)) throw HostError(QStringLiteral("outside the plugin: ") + name);
    // Through the bounded reader: a pipe or a device is refused, not waited on.
    try {
        return QString::fromUtf8(files::readAll(real));
    } catch (const files::FileError& error) {
        throw HostError(name + QStringLiteral(": ") + error.reason());
    }
}

Json PluginRuntime::_info() const
{
    const QString cpu = QSysInfo::currentCpuArchitecture();
    // Two architectures get the names that scripts see here; any other keeps Qt's name.
    const QString arch = cpu == QLatin1String("x86_64")  ? QStringLiteral("amd64")
                         : cpu == QLatin1String("arm64") ? QStringLiteral("arm64")
                                                         : cpu;
    return {{"platform", "linux"},
            {"arch", json::toStd(arch)},
            {"dir", json::toStd(folder_)},
            {"dataDir", json::toStd(dataDir_)}};
}

void PluginRuntime::_timer(const Json& args)
{
    const qint64 id = models::_i(models::field(args, "id"));
    const Json& ms = models::field(args, "ms");
    const double number = ms.is_number() ? ms.get<double>() : 0;
    // Delays are cut to whole milliseconds within what an int holds: -5 becomes 0, 1.9 becomes 1
    // and 1e12 becomes 2147483647. A missing, non-numeric or infinite delay counts as 0.
    const qint64 delay = std::isfinite(number) ? qint64(std::clamp(number, 0.0, 2147483647.0)) : 0;
    // An id that is already known replaces its timer and adds none, so it passes also at the
    // limit.
    if (timers_.size() > maxTimers && !timers_.contains(id)) throw HostError(QStringLiteral("too many timers"));
    const Json& repeat = models::field(args, "repeat");
    const bool periodic = repeat.is_boolean() && repeat.get<bool>();

    dropTimer(timers_.take(id));  // the prelude never reuses ids
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!periodic);
    connect(timer, &QTimer::timeout, this, [this, id, timer, periodic] {
        if (!periodic) {
            // A one-shot timer leaves the map before the script runs, so it no longer counts
            // against the limit, and a clearTimer for it from its own callback finds nothing.
            timers_.remove(id);
            timer->deleteLater();
        }
        _enter("[\"fire\"," + std::to_string(id) + ']');
    });
    // A repeating timer waits at least 1 ms; with 0 it would fire on every turn of the event loop.
    timer->start(int(periodic ? std::max<qint64>(1, delay) : delay));
    timers_.insert(id, timer);
}

// An unknown or finished id yields a null pointer, which dropTimer() ignores.
void PluginRuntime::_clearTimer(const Json& args) { dropTimer(timers_.take(models::_i(models::field(args, "id")))); }

// ---- Asynchronous operations, storage, translations, sign-in ----------------------

void PluginRuntime::_later(const Json& args, std::function<void(LaterDone)> work)
{
    // A bad id throws here, while the script's call is still waiting for its answer; later there
    // would be no operation to settle.
    const Json& idMember = models::field(args, "id");
    if (!idMember.is_number_integer())
        throw HostError(
            QStringLiteral("TypeError: id must be an integer, not %1").arg(QLatin1String(idMember.type_name())));
    const qint64 id = idMember.get<qint64>();
    // Work starts on a later turn of the event loop even if it could finish at once, because its
    // result enters the engine, which is still running the host function now.
    QTimer::singleShot(0, this, [this, id, work = std::move(work)] {
        work([this, id](bool ok, const Json& value) { _resolve(id, ok, value); });
    });
}

namespace {
Json failureOf(const QString& message) { return {{"name", "Error"}, {"message", json::toStd(message)}}; }
}  // namespace

std::optional<QString> PluginRuntime::_storage(const QString& op, const Json& args)
{
    const QString path = dataDir_ + QStringLiteral("/storage.json");
    // The file is read on the first storage operation and then kept in memory, so later reads do
    // not touch the disk and do not see changes made to the file by others.
    if (!store_) {
        store_ = Json::object();
        try {
            Json read = files::readJson(path);
            if (read.is_object()) store_ = std::move(read);
        } catch (const std::exception&) {
            // missing, unreadable or not JSON: an empty store
        }
    }
    Json& store = *store_;
    if (op == QLatin1String("storage.get")) {
        const std::string key = json::toStd(textMember(args, "key"));
        // Asked first, because store[key] would add an absent key. No reply gives the script
        // undefined, distinct from any stored value.
        if (!store.contains(key)) return std::nullopt;
        return jsonText(store[key]);
    }
    const auto write = [&] {
        const std::string text = json::dump(store);
        files::writeWhole(path, QByteArray::fromStdString(text), {.ownerOnly = true, .flush = files::Flush::ToSystem});
    };
    const auto remove = [&](const std::string& key) {
        // Removing an absent key writes nothing.
        if (!store.contains(key)) return;
        store.erase(key);
        write();
    };
    if (op == QLatin1String("storage.remove")) {
        remove(json::toStd(stringMember(args, "key")));
        return std::nullopt;
    }
    if (op == QLatin1String("storage.set")) {
        const std::string key = json::toStd(stringMember(args, "key"));
        const Json& value = models::field(args, "value");
        // Setting null removes the key, and with it the need to check the size, since the store
        // only shrinks.
        if (value.is_null()) {
            remove(key);
            return std::nullopt;
        }
        std::optional<Json> previous;
        if (store.contains(key)) previous = store[key];
        store[key] = value;
        // The limit applies to the whole store in its written form, not to the one value, so the
        // new value goes in first and is measured with the rest. When it is too much, the old
        // value is put back, or the new key taken out, before the error; memory then matches the
        // file again.
        if (json::toQString(json::dump(store)).size() > maxStorageChars) {
            if (previous)
                store[key] = *previous;
            else
                store.erase(key);
            throw HostError(QStringLiteral("storage is full (8 MB)"));
        }
        write();
        return std::nullopt;
    }
    throw HostError(QStringLiteral("unknown host op: ") + op);
}

QString PluginRuntime::_translate(const Json& args)
{
    const QString text = stringMember(args, "text");
    if (!messages_) messages_ = loadPluginLocale(folder_, language_);
    // A text without a translation comes back as it is.
    return messages_->value(text, text);
}

void PluginRuntime::_openUrl(const Json& args)
{
    const QString text = stringMember(args, "url");
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        throw HostError(QStringLiteral("not a web address: ") + text);
    // The program opens it (the worker has no desktop to open it on); the
    // answer does not matter.
    if (ask_)
        ask_(QStringLiteral("openURL"), Json{{"url", json::toStd(url.toString(QUrl::FullyEncoded))}},
             [](bool, const Json&) {});
}

void PluginRuntime::_signInPrompt(const Json& args)
{
    const auto member = [&](const char* key) {
        const Json& v = models::field(args, key);
        // A missing member is sent as an empty string, not as the word "null".
        return v.is_null() ? std::string() : json::toStd(models::textForm(v));
    };
    if (ask_)
        ask_(QStringLiteral("signInPrompt"), Json{{"qr", member("qr")}, {"text", member("text")}},
             [](bool, const Json&) {});
}

// Checks the request while the script's call is waiting, so that a wrong argument throws at once,
// and then asks the program and settles with its answer.
void PluginRuntime::_webSignIn(const Json& args)
{
    const QUrl url(textMember(args, "url"), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw HostError(QStringLiteral("webSignIn: url must be http(s)"));
    QString cookiesText = textMember(args, "cookiesOf");
    // A bare host name is read as an https address, so that it can be parsed and held against the
    // network permission like a full one.
    if (!cookiesText.contains(QLatin1String("://"))) cookiesText.prepend(QStringLiteral("https://"));
    QUrl cookiesOf(cookiesText, QUrl::StrictMode);
    if (!cookiesOf.isValid() || cookiesOf.host().isEmpty() || !allows(cookiesOf))
        throw HostError(QStringLiteral("webSignIn: cookiesOf must be a host in the plugin's network permission"));
    const Json& until = models::field(args, "until");
    // An empty list is refused because the sign-in would have no cookie to wait for.
    if (!until.is_array() || until.empty())
        throw HostError(QStringLiteral("webSignIn: until must name the cookies to wait for"));
    if (cookiesOf.path().isEmpty()) cookiesOf.setPath(QStringLiteral("/"));
    Json names = Json::array();
    for (const Json& name : until) names.push_back(json::toStd(models::textForm(name)));
    const Json& userAgent = models::field(args, "userAgent");
    Json payload = {{"url", json::toStd(url.toString())},
                    {"cookiesOf", json::toStd(cookiesOf.toString())},
                    {"until", names},
                    {"userAgent", userAgent.is_string() ? userAgent : Json()},
                    {"title", json::toStd(manifest_.info.name)}};
    // The payload is complete before the work is queued, as args does not outlive this call. A
    // program that cannot be asked therefore shows up as a failed operation, not as a thrown
    // error.
    _later(args, [this, payload = std::move(payload)](LaterDone done) {
        if (!ask_) return done(false, failureOf(QStringLiteral("webSignIn is not available")));
        ask_(QStringLiteral("webSignIn"), payload,
             [done](bool ok, const Json& value) { done(ok, ok ? value : failureOf(models::_s(value))); });
    });
}

}  // namespace plugin

/*
 * Presents a plug-in running in its own worker process as a music source. Each operation goes
 * through invoke, which sends a numbered call and waits until _onMessage, a deadline or the
 * worker's end completes it; the JSON is then screened and turned into records off the main loop.
 * pending_ holds the open calls, while closing_ and exited_ decide what may still be sent or
 * answered. start must finish before the source is used, and close ends the worker in an orderly
 * way. startPlugins launches a whole folder of plug-ins and sorts out failures and duplicate ids.
 */
#include "plugin/plugin_source.h"

#include <QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>

#include <qcorotimer.h>

#include <algorithm>

#include "core/async.h"
#include "core/files.h"
#include "core/lenient.h"
#include "core/settings_limits.h"
#include "core/system.h"
#include "core/version.h"
#include "l10n/l10n.h"
#include "net/host_lookup.h"
#include "net/proxy.h"
#include "net/reach_registry.h"
#include "plugin/call_deadlines.h"
#include "plugin/frame_channel.h"
#include "plugin/off_loop.h"
#include "plugin/plugin_files.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_locale.h"
#include "plugin/plugin_worker.h"

namespace plugin {

// One handler for the whole program, empty until it is set; without it, _answer refuses every ask
// but openURL.
std::optional<PluginAskHandler>& pluginAskHandler()
{
    static std::optional<PluginAskHandler> handler;
    return handler;
}

// Shared by all sources and changeable, so each source keeps the copy it was started with in
// limits_ for its deadlines.
WorkerLimits& workerLimits()
{
    static WorkerLimits limits;
    return limits;
}

namespace {

SourceErrorKind kindOf(const QString& code)
{
    if (code == QLatin1String("signIn")) return SourceErrorKind::signIn;
    if (code == QLatin1String("setup")) return SourceErrorKind::setup;
    if (code == QLatin1String("unavailable")) return SourceErrorKind::unavailable;
    if (code == QLatin1String("unsupported")) return SourceErrorKind::unsupported;
    // An unknown or empty code still gives an ordinary failure, so a plug-in cannot make up new
    // kinds.
    return SourceErrorKind::failed;
}

Json stringList(const QStringList& list)
{
    Json out = Json::array();
    for (const QString& item : list) out.push_back(json::toStd(item));
    return out;
}

// A text of the program as it crosses to the worker: a lone surrogate, which
// UTF-8 cannot hold, as U+FFFD (Qt would write "?").
std::string j(const QString& text)
{
    // Well-formed text, the usual case, needs no copy and no scan.
    if (text.isValidUtf16()) return json::toStd(text);
    QString repaired = text;
    for (qsizetype i = 0; i < repaired.size(); ++i) {
        const QChar c = repaired[i];
        // A proper pair is stepped over as a whole. In "a", D800, "b" only the middle unit is
        // replaced, while D83D DE00 stays as it is.
        if (c.isHighSurrogate() && i + 1 < repaired.size() && repaired[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            repaired[i] = QChar::ReplacementCharacter;
    }
    return json::toStd(repaired);
}

}  // namespace

PluginSource::PluginSource(PluginManifest manifest, QString dir, QString dataDir, QMap<QString, QString> settings,
                           bool allowPrograms)
    : allowPrograms_(allowPrograms),
      manifest_(std::move(manifest)),
      dir_(std::move(dir)),
      dataDir_(std::move(dataDir)),
      settings_(std::move(settings))
{}

PluginSource::~PluginSource()
{
    net::ReachRegistry::instance().release(id(), reach_);
    if (worker_) {
        // The worker may be in the middle of delivering a message or its end.
        worker_->disconnect(this);
        // Killed at once, but deleted only from the event loop, because one of its own signals may
        // be on the call stack.
        worker_->kill();
        worker_.release()->deleteLater();
    }
    // Dropped without close: no call is left waiting for an answer that can
    // no longer arrive.
    _failPending();
}

QCoro::Task<std::shared_ptr<PluginSource>> PluginSource::start(QString folder, bool allowPrograms, QString dataRoot,
                                                               PluginLogCallback log)
{
    const auto& L = l10n::L();
    const QString folderName = QFileInfo(folder).fileName();
    QByteArray text;
    PluginManifest manifest;
    try {
        // The raw text is kept beside the parsed manifest because the worker is sent the text
        // itself.
        text = PluginManifest::readText(folder);
        manifest = PluginManifest::read(folder);
    } catch (const ManifestError& error) {
        throw SourceError(SourceErrorKind::setup, folderName + QStringLiteral("：") + error.message());
    } catch (const files::FileError&) {
        throw SourceError(SourceErrorKind::setup, L.pluginErrNoManifestDir(folderName));
    }
    // Checked before anything is spawned, so a plug-in that needs a newer program never runs any
    // of its code.
    if (!manifest.minAppVersion.isEmpty() &&
        version::compareVersions(version::appVersion(), manifest.minAppVersion) < 0)
        throw SourceError(SourceErrorKind::setup,
                          L.pluginErrMinVersionSimple(manifest.info.name, manifest.minAppVersion));

    const QString dataDir = dataRoot + QLatin1Char('/') + manifest.info.id;
    QMap<QString, QString> settings;
    // Declared defaults go in first and saved values are laid over them: a default "low" with a
    // saved "high" gives "high". Saved keys that the manifest does not declare are kept as well.
    for (const Setting& declared : manifest.info.settings) {
        if (!declared.key.isEmpty() && !declared.defaultValue.isEmpty())
            settings.insert(declared.key, declared.defaultValue);
    }
    try {
        const Json saved = files::readJson(dataDir + QStringLiteral("/settings.json"), files::kSettingsReadLimit);
        const QMap<QString, QString> values = models::textMap(saved);
        for (auto it = values.begin(); it != values.end(); ++it) settings.insert(it.key(), it.value());
    } catch (const std::exception&) {
        // missing or unreadable: the defaults alone
    }
    // Two conditions: the caller's permission and a manifest that asks for programs. Permission
    // alone grants nothing.
    const bool programs = allowPrograms && !manifest.programs.isEmpty();
    // The source must belong to a shared_ptr before it runs, as its handlers take a weak or shared
    // pointer to themselves.
    std::shared_ptr<PluginSource> source(new PluginSource(manifest, folder, dataDir, settings, programs));
    // Set before the spawn, so that messages logged while the plug-in loads are not lost.
    source->onLog = std::move(log);
    co_await source->_spawn(text);
    // Comes only after a successful load; when _spawn throws, the source is dropped without having
    // published a reach.
    source->_publishReach();
    co_return source;
}

// Starts the worker and waits for the first of four outcomes: "ready", "failed", the worker's end,
// or the timer. All of them complete started_, which is why it is created before the signals are
// connected.
QCoro::Task<void> PluginSource::_spawn(QByteArray manifestText)
{
    started_ = std::make_shared<cache::SharedResult<QStringList>>();
    worker_ = std::make_unique<PluginWorker>(manifest_.info.id);
    connect(worker_.get(), &PluginWorker::message, this, &PluginSource::_onMessage);
    connect(worker_.get(), &PluginWorker::unreadable, this, &PluginSource::_onUnreadable);
    connect(worker_.get(), &PluginWorker::ended, this, &PluginSource::_onEnded);

    Boot boot;
    boot.folder = dir_;
    boot.dataDir = dataDir_;
    boot.manifest = manifestText;
    boot.language = pluginLanguage();
    boot.settings = settings_;
    if (const auto proxy = net::systemProxy()) boot.proxy = proxy->toJson();
    boot.allowPrograms = allowPrograms_;
    boot.limits = workerLimits();
    // Kept as sent, so that the deadlines computed in invoke match what the worker was told even
    // if the global limits change later.
    limits_ = boot.limits;
    worker_->start(boot);
    // The worker answers within its load limit, or its watchdog ends it; a
    // worker that does neither is not waited for longer than that.
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, this, [this] {
        // An outcome that came first stands; the time-out must not complete the result a second
        // time.
        if (!started_->isDone())
            started_->fail(std::make_exception_ptr(
                SourceError(SourceErrorKind::setup, name() + QStringLiteral("：") + l10n::L().pluginErrLoadTimeout())));
    });
    bound.start(startBound(boot.limits));
    try {
        // The names the worker reports are filtered by pluginOps, so an export this program does
        // not know never appears in ops_.
        const QStringList names = co_await cache::awaitShared(started_);
        for (const QString& name : names)
            if (pluginOps().contains(name)) ops_.insert(name);
    } catch (...) {
        // Whatever went wrong, no process is left behind; the caller still gets the original
        // error.
        worker_->kill();
        throw;
    }
}

// Dispatches one message of the form [tag, ...]. Answers complete an entry of pending_, asks start
// a coroutine of their own, and the rest changes the state of the source. Messages without a text
// tag and tags not listed here are ignored.
void PluginSource::_onMessage(Json& message)
{
    // A completion below may let the last owner go; stay alive until done here.
    const auto self = weak_from_this().lock();
    if (!message.is_array() || message.empty() || !message[0].is_string()) return;
    const std::string& tag = message[0].get_ref<const std::string&>();
    // A missing element reads as null, so a message that is too short cannot run past its end.
    const auto at = [&](size_t i) -> const Json& {
        static const Json none;
        return i < message.size() ? message[i] : none;
    };
    if (tag == "ready") {
        QStringList names;
        for (const Json& name : at(1))
            if (name.is_string()) names.append(json::toQString(name.get<std::string>()));
        started_->resolve(names);
    } else if (tag == "failed") {
        started_->fail(std::make_exception_ptr(
            SourceError(SourceErrorKind::setup, name() + QStringLiteral("：") + models::_s(at(1)))));
    } else if (tag == "result") {
        // Once closing, every call still waiting fails with the close.
        if (closing_) return;
        const auto it = pending_.find(models::_i(at(1)));
        // The call may have ended at its deadline already; an answer that comes later finds no
        // entry and is dropped.
        if (it == pending_.end()) return;
        // Taken out and erased before completion, since whoever waits may run at once and start
        // further calls that change pending_.
        const auto result = it->second.result;
        pending_.erase(it);
        // Moved, not copied: a result may hold hundreds of thousands of tracks.
        if (at(2) == true)
            return result->resolve(std::make_shared<Json>(message.size() > 3 ? std::move(message[3]) : Json()));
        // A failure is expected as [code, message]. Other shapes read as nulls, and the unknown
        // code then gives the kind "failed".
        const Json& failure = at(3);
        const auto part = [&](size_t i) { return failure.is_array() && i < failure.size() ? failure[i] : Json(); };
        result->fail(std::make_exception_ptr(SourceError(kindOf(models::_s(part(0))), models::_s(part(1)))));
    } else if (tag == "ask") {
        // A closing source neither serves nor answers asks.
        if (closing_ || exited_) return;
        // Runs on its own without being awaited, so a slow ask does not hold up the messages after
        // it.
        async::start(_answer(models::_i(at(1)), models::_s(at(2)), at(3)), QStringLiteral("plugin ask: "));
    } else if (tag == "log") {
        if (onLog) onLog(models::_s(at(1)), models::_s(at(2)));
    } else if (tag == "broken") {
        // The worker reports that it is of no more use; the text becomes the reason handed on by
        // _stop.
        _stop(models::_s(at(1)));
    } else if (tag == "closed") {
        if (closing_) closing_->resolve({});
    }
}

void PluginSource::_onUnreadable(const QByteArray& head)
{
    const auto self = weak_from_this().lock();
    // The call number is looked for in the head of the message, so that the one affected call
    // fails now instead of waiting for its deadline.
    const std::optional<qint64> id = resultIdOf(head);
    // Not its text: an answer may hold a secret.
    if (onLog)
        onLog(QStringLiteral("warn"), id ? QStringLiteral("an answer that cannot be read (call %1)").arg(*id)
                                         : QStringLiteral("a message that cannot be read"));
    const auto it = id ? pending_.find(*id) : pending_.end();
    if (closing_ || it == pending_.end()) return;
    // Copied before the entry is erased, because the error text below still needs the operation's
    // name.
    const PendingCall call = it->second;
    pending_.erase(it);
    call.result->fail(std::make_exception_ptr(
        SourceError(SourceErrorKind::failed, l10n::L().pluginErrUnreadableResult(name(), call.op))));
}

void PluginSource::timerEvent(QTimerEvent* event)
{
    // Other timers of this object belong to the base class.
    if (event->timerId() != deadlineTimer_.timerId()) return QObject::timerEvent(event);
    deadlineTimer_.stop();
    const auto self = weak_from_this().lock();
    const auto now = std::chrono::steady_clock::now();
    // Expired calls are collected first and failed after the loop: failing one may resume code
    // that adds or removes entries, which would upset the iteration.
    std::vector<PendingCall> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.deadline > now) {
            ++it;
            continue;
        }
        due.push_back(std::move(it->second));
        it = pending_.erase(it);
    }
    for (const PendingCall& call : due)
        call.result->fail(std::make_exception_ptr(SourceError(
            SourceErrorKind::failed, l10n::L().pluginErrOpTimeout(call.op, wholeSeconds(limits_.forOp(call.op))))));
    // The timer covers only the earliest deadline, so it has to be set again for the calls that
    // remain.
    _armDeadline();
}

// One timer serves all open calls; deadlineTimerFor_ records the moment it is set for, which
// invoke compares with new deadlines.
void PluginSource::_armDeadline() { armForEarliest(pending_, deadlineTimer_, deadlineTimerFor_, this); }

// The worker is gone, expected or not. All who wait are released: open calls, a start still in
// progress and a close waiting for its answer. _stop comes last and does nothing when the end was
// asked for.
void PluginSource::_onEnded()
{
    const auto self = weak_from_this().lock();
    // Set before anything is completed, so that code resumed below cannot send to the ended worker
    // through invoke.
    exited_ = true;
    _failPending();
    const QString exitText = worker_->end() == PluginWorker::End::unresponsive
                                 ? l10n::L().pluginErrTimeoutDisabled(workerLimits().entry.count() / 1000)
                                 : l10n::L().pluginErrProcessExited(name());
    if (started_ && !started_->isDone())
        started_->fail(
            std::make_exception_ptr(SourceError(SourceErrorKind::setup, l10n::L().pluginErrProcessExited(name()))));
    // No "closed" message can come any more, so the end itself counts as the answer.
    if (closing_) closing_->resolve({});
    _stop(exitText);
}

void PluginSource::_failPending()
{
    // The map is emptied before any call fails, so callbacks that look at pending_ do not disturb
    // this loop.
    auto pending = std::exchange(pending_, {});
    deadlineTimer_.stop();
    for (auto& [id, call] : pending)
        call.result->fail(
            std::make_exception_ptr(SourceError(SourceErrorKind::failed, l10n::L().pluginErrStopped(name()))));
}

void PluginSource::_stop(const QString& message)
{
    // Only the first reason is kept and onStop is called once at most; an end during close is not
    // reported at all.
    if (stopReason_ || closing_) return;
    stopReason_ = message;
    if (onStop) onStop(this);
}

QCoro::Task<void> PluginSource::_answer(qint64 id, QString kind, Json payload)
{
    // The handler may take long (a sign-in dialog): the source may be closed
    // or gone by the time it returns.
    const std::weak_ptr<PluginSource> weak = weak_from_this();
    Json answer;
    try {
        Json value;
        // Opening a page is handled here; every other kind goes to the program's handler, if one
        // is set.
        if (kind == QLatin1String("openURL")) {
            _openPage(models::_s(models::field(payload, "url")));
        } else if (pluginAskHandler()) {
            value = co_await (*pluginAskHandler())(this, kind, payload);
        } else {
            throw StateError(kind + QStringLiteral(" is not available"));
        }
        // The reply repeats the ask's id, by which the worker can match it: ["answer", 7, true,
        // value], or false with a text when it failed.
        answer = Json::array({"answer", id, true, value});
    } catch (const StateError& error) {
        answer = Json::array({"answer", id, false, j(error.message())});
    } catch (const std::exception& error) {
        answer = Json::array({"answer", id, false, j(errorText(error))});
    }
    // After the wait the object may no longer exist, so no member may be touched before this lock
    // succeeds.
    const auto self = weak.lock();
    if (self && !exited_ && !closing_) worker_->send(answer);
}

void PluginSource::_openPage(const QString& url)
{
    // A few pages within a while: a plug-in that asks for more (in a loop)
    // would start an opener process for each one.
    const qint64 now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    while (!openedAt_.empty() && now - openedAt_.front() >= openWindow.count()) openedAt_.pop_front();
    const auto warn = [&](const QString& why) {
        if (onLog) onLog(QStringLiteral("warn"), QStringLiteral("openURL: ") + why);
    };
    // A sliding window: entries older than openWindow were dropped above, so only recent pages
    // count against the limit.
    if (openedAt_.size() >= maxOpenedPages) {
        warn(QStringLiteral("more than %1 pages within %2 s; not opened: %3")
                 .arg(maxOpenedPages)
                 .arg(openWindow.count() / 1000)
                 .arg(url));
        return;
    }
    // Only web addresses with a host are opened (the worker checked too).
    if (!sys::openExternal(url)) return warn(QStringLiteral("not opened: ") + url);
    // Recorded only after a successful opening; refused addresses do not use up the limit.
    openedAt_.push_back(now);
}

// The one way to call the plug-in. It registers the call, sends it, waits for the answer and
// screens the result before anyone sees it. Members are used again after each wait, so the caller
// has to keep the source alive until the task is done.
QCoro::Task<Json> PluginSource::invoke(QString op, Json params)
{
    if (closing_ || exited_) throw SourceError(SourceErrorKind::failed, l10n::L().pluginErrStopped(name()));
    // Counted up and not reused, so a late answer cannot be taken for that of a newer call.
    const qint64 id = ++seq_;
    auto result = std::make_shared<cache::SharedResult<std::shared_ptr<Json>>>();
    // The worker ends a call at its time-out itself, or its watchdog ends the
    // worker within the grace after; this deadline holds when it does
    // neither (stopped, or its answer lost).
    const auto deadline = std::chrono::steady_clock::now() + limits_.forOp(op) + limits_.grace;
    // Registered before sending, so that the answer always finds its entry.
    pending_[id] = PendingCall{result, op, deadline};
    // The timer is touched only when this deadline is nearer. With the timer set for second 30, a
    // call due at 20 sets it again, while one due at 60 waits for its turn.
    if (!deadlineTimer_.isActive() || deadline < deadlineTimerFor_) _armDeadline();
    worker_->send(Json::array({"call", id, j(op), params}));
    const std::shared_ptr<Json> answer = co_await cache::awaitShared(result);
    // Moved out of the shared result to avoid copying a large answer; this coroutine is its only
    // reader.
    Json value = std::move(*answer);
    QFuture<WorkOutcome<Screened>> screening = _screenAside(std::move(value));
    Screened screened = (co_await screening).take();
    // Back on the main loop, the cover addresses that passed the permission check are registered
    // under this source's id.
    net::ReachRegistry::instance().named(this->id(), screened.coverAddresses);
    // Refused covers do not fail the call: their addresses are blanked and the hosts are logged
    // together in one line.
    if (!screened.refusedHosts.isEmpty() && onLog) {
        const QString hosts = screened.refusedHosts.join(QStringLiteral(", "));
        onLog(QStringLiteral("warn"),
              op + QStringLiteral(": covers not loaded, not in the plugin's network permission: ") + hosts);
    }
    co_return std::move(screened.value);
}

// Gives the JSON after screening but without turning it into records. With tag set, the objects of
// a top-level list also get this source's id, which the screening does only below a "tracks" key.
QCoro::Task<Json> PluginSource::raw(QString op, Json params, bool tag)
{
    QCoro::Task<Json> call = invoke(op, std::move(params));
    Json value = co_await std::move(call);
    if (!tag || !value.is_array()) co_return value;
    QFuture<WorkOutcome<Json>> tagged = _tagAside(std::move(value));
    co_return (co_await tagged).take();
}

// Walks the whole result once and does two things on the way: it stamps tracks with the source's
// id and blanks cover addresses the plug-in may not reach. It touches no member, so it can run on
// another thread.
PluginSource::Screened PluginSource::_screen(Json value, const std::string& sourceId,
                                             const NetworkPermission& permission)
{
    Screened out;
    // Only web addresses are fetched; anything else is read as a file name
    // by the cover loader, as for the local source.
    const auto refused = [&](const std::string& text) {
        const QString address = json::toQString(text);
        if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
            !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            return false;
        // Read as the cover loader reads it.
        const QUrl url(address);
        if (url.isValid() && permission.allows(url)) {
            out.coverAddresses.append(address);
            return false;
        }
        // An address that does not parse has no host, so its first 64 characters stand in for one
        // in the log.
        const QString host = url.host().isEmpty() ? address.left(64) : url.host();
        // Each host is listed once and the list is capped, so that a long result cannot flood the
        // log.
        if (out.refusedHosts.size() < maxLoggedHosts && !out.refusedHosts.contains(host)) out.refusedHosts.append(host);
        return true;
    };
    // key is the name under which the value stands in its parent object, and null for array
    // elements, so only objects directly inside a "tracks" array are stamped.
    std::function<void(Json&, const std::string*)> walk = [&](Json& v, const std::string* key) {
        if (v.is_array()) {
            for (Json& element : v) {
                // Overwrites whatever the plug-in wrote there, so a track cannot claim to belong
                // to another source.
                if (key && *key == "tracks" && element.is_object()) element["source"] = sourceId;
                walk(element, nullptr);
            }
        } else if (v.is_object()) {
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (it.key() == "imageUrl" && it.value().is_string()) {
                    if (refused(it.value().get_ref<const std::string&>())) it.value() = "";
                    // A string has nothing below it to walk; an "imageUrl" of another type goes
                    // through the normal descent.
                    continue;
                }
                walk(it.value(), &it.key());
            }
        }
    };
    walk(value, nullptr);
    out.value = std::move(value);
    return out;
}

QFuture<WorkOutcome<PluginSource::Screened>> PluginSource::_screenAside(Json value) const
{
    // Off the main loop: a large result takes long to walk.
    auto work = [value = std::move(value), sourceId = j(id()),
                 permission = NetworkPermission(manifest_, allowPrograms_, settings_)]() mutable {
        return _screen(std::move(value), sourceId, permission);
    };
    return offMainLoop(std::move(work), &resultThreads());
}

QFuture<WorkOutcome<Json>> PluginSource::_tagAside(Json value) const
{
    auto work = [value = std::move(value), sourceId = j(id())]() mutable {
        for (Json& element : value)
            if (element.is_object()) element["source"] = sourceId;
        // The captured value is a member of the lambda, so without the move the whole list would
        // be copied on return.
        return std::move(value);
    };
    return offMainLoop(std::move(work), &resultThreads());
}

void PluginSource::setLanguage(const QString& tag)
{
    // Left out once the source is closing or its worker has ended, when the change no longer
    // matters.
    if (!closing_ && !exited_) worker_->send(Json::array({"language", j(tag)}));
}

// Applies a changed setting in four places: the map here, the published reach, the running worker
// and the file on disk.
void PluginSource::setSetting(const QString& key, const QString& value)
{
    settings_.insert(key, value);
    // Host patterns may refer to a setting, so a new server address changes where the plug-in may
    // connect.
    _publishReach();
    worker_->send(Json::array({"setting", j(key), j(value)}));
    // The whole map is written, defaults included, so a default that was in force is stored as a
    // saved value from then on.
    Json map = Json::object();
    for (auto it = settings_.begin(); it != settings_.end(); ++it) map[j(it.key())] = j(it.value());
    files::writeWhole(dataDir_ + QStringLiteral("/settings.json"), QByteArray::fromStdString(json::dump(map)),
                      {.ownerOnly = true});
}

QString PluginSource::tr(const QString& text) const { return pluginTranslate(dir_, pluginLanguage(), text); }

void PluginSource::_publishReach()
{
    // A new object is built for every change instead of altering the old one, so whoever still
    // holds the earlier permission sees it unchanged.
    auto reach = std::make_shared<const NetworkPermission>(manifest_, allowPrograms_, settings_);
    net::ReachRegistry::instance().setReach(id(), reach);
    // Kept because the destructor hands this same object back when it releases the id.
    reach_ = std::move(reach);
}

// An operation is available when the worker exported it and no boolean setting bound to it is off.
// Only the exact text "true" counts as on, so a setting without any value switches its operation
// off.
bool PluginSource::can(const QString& op) const
{
    if (!ops_.contains(op)) return false;
    for (const Setting& declared : manifest_.info.settings) {
        if (declared.type == QLatin1String("boolean") && declared.op == op &&
            settings_.value(declared.key) != QLatin1String("true"))
            return false;
    }
    return true;
}

// Asks the worker to finish and gives it up to closeBound to answer. The wait ends with the
// "closed" message, the worker's end or the timer, whichever is first, and the process is then
// killed in any case.
QCoro::Task<void> PluginSource::close()
{
    if (closing_) {
        // A second caller waits for the close already under way instead of starting another.
        co_await cache::awaitShared(closing_);
        co_return;
    }
    // Whoever asked for the close may let go of the source meanwhile.
    const auto self = shared_from_this();
    // From here on closing_ also acts as a flag: invoke throws, results and asks are ignored, and
    // _stop stays silent.
    closing_ = std::make_shared<cache::SharedDone>();
    if (!exited_) {
        worker_->send(Json::array({"close"}));
        QTimer bound;
        bound.setSingleShot(true);
        bound.start(closeBound);
        // The shared result is captured by value, so the timer does not depend on the member.
        connect(&bound, &QTimer::timeout, this, [closing = closing_] { closing->resolve({}); });
        co_await cache::awaitShared(closing_);
        worker_->kill();
    }
    // Needed when the worker had ended before: the block above was skipped, and others may be
    // waiting on closing_.
    closing_->resolve({});
    worker_->disconnect(this);
    _failPending();
}

// ---- Result readers -------------------------------------------------------------------
//
// Results become records off the main loop: a plug-in may answer with
// hundreds of thousands of tracks. What needs the main loop (the message
// table of an error text) stays on it.

namespace {

// read is a plain function pointer, so nothing of the source is carried to the other thread; the
// value moves into the job.
template <typename T>
QFuture<WorkOutcome<T>> readAside(Json value, T (*read)(const Json&))
{
    auto work = [value = std::move(value), read] { return read(value); };
    return offMainLoop(std::move(work), &resultThreads());
}

// The map elements of a list as tracks of the source.
QList<Track> tracksOf(const Json& list, const QString& sourceId)
{
    QList<Track> out;
    out.reserve(qsizetype(list.size()));
    for (const Json& element : list) {
        // Elements that are not objects are dropped, so the result may be shorter than the list.
        if (!element.is_object()) continue;
        Track track = Track::fromJson(element);
        // Set after reading, so the id here wins over any "source" in the JSON.
        track.source = sourceId;
        out.append(std::move(track));
    }
    return out;
}

QList<Playlist> playlistsOf(const Json& list)
{
    QList<Playlist> out;
    for (const Json& element : list)
        if (element.is_object()) out.append(Playlist::fromJson(element));
    return out;
}

// Takes two shapes: an object is read like a search result, of which only the albums are used, and
// a list is read as albums directly.
QList<Album> savedAlbumsOf(const Json& value)
{
    if (value.is_object()) return SearchResult::fromJson(value).albums;
    QList<Album> out;
    for (const Json& element : value)
        if (element.is_object()) out.append(Album::fromJson(element));
    return out;
}

}  // namespace

// For operations whose answer has to be an object; null and lists are errors here, unlike in _list
// and _account.
QCoro::Task<Json> PluginSource::_obj(QString op, Json params)
{
    QCoro::Task<Json> call = invoke(op, std::move(params));
    Json value = co_await std::move(call);
    if (!value.is_object()) throw SourceError(SourceErrorKind::failed, l10n::L().pluginErrNotObject(name(), op));
    co_return value;
}

// Adds the object check of _obj before reading; the record itself is made off the main loop, and
// an error thrown there comes out of take.
template <typename T>
QCoro::Task<T> PluginSource::_objAs(QString op, Json params, T (*read)(const Json&))
{
    QCoro::Task<Json> call = _obj(op, std::move(params));
    Json value = co_await std::move(call);
    QFuture<WorkOutcome<T>> done = readAside(std::move(value), read);
    WorkOutcome<T> outcome = co_await done;
    co_return outcome.take();
}

// The same without the object check, for readers that accept other shapes: read itself has to cope
// with null or a list.
template <typename T>
QCoro::Task<T> PluginSource::_rawAs(QString op, Json params, T (*read)(const Json&))
{
    QCoro::Task<Json> call = invoke(op, std::move(params));
    Json value = co_await std::move(call);
    QFuture<WorkOutcome<T>> done = readAside(std::move(value), read);
    WorkOutcome<T> outcome = co_await done;
    co_return outcome.take();
}

QCoro::Task<Json> PluginSource::_list(QString op, Json params)
{
    QCoro::Task<Json> call = invoke(op, std::move(params));
    Json value = co_await std::move(call);
    // A plug-in that returns nothing is taken to have an empty list; any other value that is no
    // array is an error.
    if (value.is_null()) co_return Json::array();
    if (!value.is_array()) throw SourceError(SourceErrorKind::failed, l10n::L().pluginErrNotArray(name(), op));
    co_return value;
}

QCoro::Task<QList<Track>> PluginSource::_tracks(QString op, Json params)
{
    QCoro::Task<Json> call = _list(op, std::move(params));
    Json value = co_await std::move(call);
    // The id is captured as a copy, so the job does not touch the source.
    auto work = [value = std::move(value), sourceId = id()] { return tracksOf(value, sourceId); };
    QFuture<WorkOutcome<QList<Track>>> done = offMainLoop(std::move(work), &resultThreads());
    co_return (co_await done).take();
}

// An answer that is no object means there is no account, and that is not an error.
QCoro::Task<std::optional<Account>> PluginSource::_account(QString op)
{
    QCoro::Task<Json> call = invoke(op, Json());
    const Json value = co_await std::move(call);
    if (value.is_object()) co_return Account::fromJson(value);
    co_return std::nullopt;
}

QCoro::Task<std::optional<Account>> PluginSource::signIn() { return _account(QStringLiteral("signIn")); }
QCoro::Task<void> PluginSource::signOut()
{
    QCoro::Task<Json> call = invoke(QStringLiteral("signOut"), Json());
    co_await std::move(call);
}
QCoro::Task<std::optional<Account>> PluginSource::account() { return _account(QStringLiteral("account")); }
QCoro::Task<Profile> PluginSource::profile() { return _objAs(QStringLiteral("profile"), Json(), &Profile::fromJson); }
QCoro::Task<Browse> PluginSource::home() { return _objAs(QStringLiteral("home"), Json(), &Browse::fromJson); }
QCoro::Task<Browse> PluginSource::browse(QString page)
{
    // nlohmann reads a braced list of pairs that begin with a text as an object, so this sends
    // {"page": ...} and not an array.
    return _objAs(QStringLiteral("browse"), {{"page", j(page)}}, &Browse::fromJson);
}
QCoro::Task<SearchResult> PluginSource::search(QString query, SearchKind kind, qint64 offset)
{
    Json params = {{"query", j(query)}, {"kind", j(searchKindName(kind))}, {"offset", offset}};
    return _objAs(QStringLiteral("search"), std::move(params), &SearchResult::fromJson);
}
QCoro::Task<QList<HotSearch>> PluginSource::hotSearches()
{
    // Sends an empty object as its parameters, where recent and playlists send null.
    return _rawAs(QStringLiteral("hotSearches"), Json(Json::object()), &HotSearch::listFrom);
}
QCoro::Task<SearchResult> PluginSource::library(SearchKind kind, qint64 offset)
{
    Json params = {{"kind", j(searchKindName(kind))}, {"offset", offset}};
    return _objAs(QStringLiteral("library"), std::move(params), &SearchResult::fromJson);
}
QCoro::Task<QList<Track>> PluginSource::recent() { return _tracks(QStringLiteral("recent"), Json()); }
QCoro::Task<TrackPage> PluginSource::liked(qint64 offset)
{
    return _objAs(QStringLiteral("liked"), {{"offset", offset}}, &TrackPage::fromJson);
}
QCoro::Task<QMap<QString, bool>> PluginSource::isLiked(QStringList ids)
{
    Json params = {{"ids", stringList(ids)}};
    QCoro::Task<Json> call = invoke(QStringLiteral("isLiked"), std::move(params));
    const Json value = co_await std::move(call);
    // Two answer shapes are taken: an object from id to flag, or a list in the order of the ids
    // asked for. Anything but true counts as not liked.
    QMap<QString, bool> out;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            out.insert(json::toQString(it.key()), it.value() == true);
    } else if (value.is_array()) {
        // Stops at the shorter of the two: with three ids and two flags, the third id is missing
        // from the result instead of being false.
        for (qsizetype i = 0; i < ids.size() && size_t(i) < value.size(); ++i)
            out.insert(ids[i], value[size_t(i)] == true);
    }
    co_return out;
}
QCoro::Task<void> PluginSource::like(QString id, bool on)
{
    QCoro::Task<Json> call = invoke(QStringLiteral("like"), {{"id", j(id)}, {"on", on}});
    co_await std::move(call);
}
QCoro::Task<AlbumPage> PluginSource::album(QString id)
{
    return _objAs(QStringLiteral("album"), {{"id", j(id)}}, &AlbumPage::fromJson);
}
QCoro::Task<ArtistPage> PluginSource::artist(QString id)
{
    return _objAs(QStringLiteral("artist"), {{"id", j(id)}}, &ArtistPage::fromJson);
}
QCoro::Task<void> PluginSource::saveAlbum(QString id, bool on)
{
    QCoro::Task<Json> call = invoke(QStringLiteral("saveAlbum"), {{"id", j(id)}, {"on", on}});
    co_await std::move(call);
}
QCoro::Task<void> PluginSource::followArtist(QString id, bool on)
{
    QCoro::Task<Json> call = invoke(QStringLiteral("followArtist"), {{"id", j(id)}, {"on", on}});
    co_await std::move(call);
}
QCoro::Task<QList<Album>> PluginSource::savedAlbums(qint64 offset)
{
    QCoro::Task<Json> call = invoke(QStringLiteral("savedAlbums"), {{"offset", offset}});
    Json value = co_await std::move(call);
    if (value.is_null()) co_return QList<Album>();
    // Checked before the job starts, because the error text needs the message table, which stays
    // on the main loop.
    if (!value.is_object() && !value.is_array())
        throw SourceError(SourceErrorKind::failed, l10n::L().pluginErrNotArray(name(), QStringLiteral("savedAlbums")));
    QFuture<WorkOutcome<QList<Album>>> done = readAside(std::move(value), &savedAlbumsOf);
    co_return (co_await done).take();
}
QCoro::Task<QList<Playlist>> PluginSource::playlists()
{
    QCoro::Task<Json> call = _list(QStringLiteral("playlists"), Json());
    Json value = co_await std::move(call);
    QFuture<WorkOutcome<QList<Playlist>>> done = readAside(std::move(value), &playlistsOf);
    co_return (co_await done).take();
}
QCoro::Task<Playlist> PluginSource::playlist(QString id)
{
    return _objAs(QStringLiteral("playlist"), {{"id", j(id)}}, &Playlist::fromJson);
}
QCoro::Task<Playlist> PluginSource::createPlaylist(QString name)
{
    return _objAs(QStringLiteral("createPlaylist"), {{"name", j(name)}}, &Playlist::fromJson);
}
QCoro::Task<void> PluginSource::deletePlaylist(QString id)
{
    QCoro::Task<Json> call = invoke(QStringLiteral("deletePlaylist"), {{"id", j(id)}});
    co_await std::move(call);
}
QCoro::Task<void> PluginSource::addToPlaylist(QString id, QStringList trackIds)
{
    QCoro::Task<Json> call =
        invoke(QStringLiteral("addToPlaylist"), {{"id", j(id)}, {"trackIds", stringList(trackIds)}});
    co_await std::move(call);
}
QCoro::Task<void> PluginSource::removeFromPlaylist(QString id, QStringList trackIds)
{
    QCoro::Task<Json> call =
        invoke(QStringLiteral("removeFromPlaylist"), {{"id", j(id)}, {"trackIds", stringList(trackIds)}});
    co_await std::move(call);
}
QCoro::Task<Lyrics> PluginSource::lyrics(QString id)
{
    return _objAs(QStringLiteral("lyrics"), {{"id", j(id)}}, &Lyrics::fromJson);
}
// Asks for a track's audio address and lets it out only in two cases: a file inside the plug-in's
// own folders, or a web address its network permission covers. All else ends in the same error.
QCoro::Task<AudioStream> PluginSource::stream(QString id)
{
    QCoro::Task<AudioStream> call =
        _objAs(QStringLiteral("stream"), {{"id", j(id)}, {"quality", "high"}}, &AudioStream::fromJson);
    const AudioStream stream = co_await std::move(call);
    const QUrl url(stream.url);
    const QString scheme = url.scheme().toLower();
    // A file address is not subject to the network permission, so the location of the file decides
    // instead.
    if (url.isValid() && scheme == QLatin1String("file") && _ownsFile(url.toLocalFile())) {
        net::ReachRegistry::instance().named(this->id(), {stream.url});
        co_return stream;
    }
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        // The player and the audio cache request it with the plug-in's
        // headers: only where the plug-in's own requests may go, here for its
        // first address and again for every hop when it is fetched.
        net::HopCheck check({std::make_shared<const NetworkPermission>(manifest_, allowPrograms_, settings_)});
        // The name lookup may take a while: not on the threads that read results.
        QFuture<WorkOutcome<QString>> checking = offMainLoop([url, check]() mutable {
            const std::optional<QHostAddress> literal = net::literalAddress(url);
            // Checked on the written address first, so that a refused host does not even cause a
            // name lookup.
            const QString asWritten = check.refusalAsWritten(url, net::HopCheck::Hop::first);
            if (!asWritten.isEmpty()) return asWritten;
            // A host written as an IP address is used as it is; a name is looked up, and the check
            // then sees the addresses behind it.
            return check.admit(url, literal ? QList<QHostAddress>{*literal} : net::lookUpHostNow(url.host()),
                               net::HopCheck::Hop::first);
        });
        const QString refusal = (co_await checking).take();
        // An empty text means no objection; otherwise it holds the reason, which goes to the log
        // while the caller gets the general error.
        if (refusal.isEmpty()) {
            net::ReachRegistry::instance().named(this->id(), {stream.url});
            co_return stream;
        }
        if (onLog) onLog(QStringLiteral("warn"), QStringLiteral("stream: ") + refusal);
    }
    throw SourceError(SourceErrorKind::failed, l10n::L().pluginErrInvalidStreamUrl(name()));
}
QCoro::Task<QList<Track>> PluginSource::similar(QString id)
{
    return _tracks(QStringLiteral("similar"), {{"id", j(id)}});
}
QCoro::Task<TrackPage> PluginSource::station(QString id, QString seed)
{
    return _objAs(QStringLiteral("station"), {{"id", j(id)}, {"seed", j(seed)}}, &TrackPage::fromJson);
}
QCoro::Task<void> PluginSource::dislike(QString id, QString station)
{
    QCoro::Task<Json> call = invoke(QStringLiteral("dislike"), {{"id", j(id)}, {"station", j(station)}});
    co_await std::move(call);
}
QCoro::Task<TrackMenu> PluginSource::trackMenu(Track track, QString playlist)
{
    Json params = {{"track", track.toJson()}, {"playlist", j(playlist)}};
    // Read without the object check, so the reader decides what an empty menu looks like.
    return _rawAs(QStringLiteral("trackMenu"), std::move(params), &TrackMenu::fromJson);
}
QCoro::Task<MenuResult> PluginSource::menuAction(QString id, Track track, QString playlist)
{
    Json params = {{"id", j(id)}, {"track", track.toJson()}, {"playlist", j(playlist)}};
    return _rawAs(QStringLiteral("menuAction"), std::move(params), &MenuResult::fromJson);
}
QCoro::Task<CommentPage> PluginSource::comments(QString id, qint64 offset, QString sort)
{
    Json params = {{"id", j(id)}, {"sort", j(sort)}, {"offset", offset}};
    return _objAs(QStringLiteral("comments"), std::move(params), &CommentPage::fromJson);
}
QCoro::Task<std::optional<Comment>> PluginSource::postComment(QString id, QString text, QString replyTo)
{
    Json params = {{"id", j(id)}, {"text", j(text)}, {"replyTo", j(replyTo)}};
    QCoro::Task<Json> call = invoke(QStringLiteral("postComment"), std::move(params));
    const Json value = co_await std::move(call);
    // A plug-in need not return the new comment: anything but an object gives none, and posting
    // still counts as done.
    if (value.is_object()) co_return Comment::fromJson(value);
    co_return std::nullopt;
}
QCoro::Task<void> PluginSource::likeComment(QString id, QString commentId, bool on)
{
    Json params = {{"id", j(id)}, {"commentId", j(commentId)}, {"on", on}};
    QCoro::Task<Json> call = invoke(QStringLiteral("likeComment"), std::move(params));
    co_await std::move(call);
}

bool PluginSource::_ownsFile(const QString& path) const
{
    // Links are resolved on both sides before comparing, so a link inside the folder that points
    // elsewhere does not count. A missing file has no canonical path and is not owned.
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty()) return false;
    for (const QString& folder : {dir_, dataDir_}) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        // The slash keeps a neighbour such as plug2 from passing as part of plug, and the folder
        // itself does not count as a file in it.
        if (!root.isEmpty() && real.startsWith(root + QLatin1Char('/'))) return true;
    }
    return false;
}

// ---- Starting every plug-in -------------------------------------------------------------

namespace {

// Reads just the id, without the manifest's other rules, so that even a plug-in that will fail to
// start can be matched with the sets of disabled and permitted ones. Without a readable id, the
// folder's name is used.
QString idIn(const QString& folder)
{
    try {
        const Json manifest =
            json::parse(readPluginFile(folder, QStringLiteral("plugin.json"), PluginManifest::maxFileSize));
        const Json& id = models::field(manifest, "id");
        if (manifest.is_object() && id.is_string()) return json::toQString(id.get<std::string>());
    } catch (const std::exception&) {}
    return QFileInfo(folder).fileName();
}

// A SourceError gives its bare message; other exceptions go through the general errorText.
QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SourceError& error) {
        return error.message();
    } catch (...) {
        return errorText(std::current_exception());
    }
}

}  // namespace

namespace {

using Starting = QCoro::Task<std::shared_ptr<PluginSource>>;

// Begins one plug-in's start and returns the running task. Permission to run programs is looked up
// by the plug-in's id, while its log lines carry the folder's name.
Starting startFolder(const QString& path, const QSet<QString>& allowPrograms, const QString& dataRoot,
                     const std::function<void(QString, QString, QString)>& log)
{
    const QString folderName = QFileInfo(path).fileName();
    PluginLogCallback folderLog = [log, folderName](const QString& level, const QString& message) {
        if (log) log(folderName, level, message);
    };
    return PluginSource::start(path, allowPrograms.contains(idIn(path)), dataRoot, std::move(folderLog));
}

}  // namespace

// Starts the enabled plug-ins side by side, then collects them one by one in folder order. One
// that fails is recorded in errors under its path and does not stop the rest; disabled ones are
// only read, and their manifests are returned if asked for.
QCoro::Task<QList<std::shared_ptr<PluginSource>>> startPlugins(QString folder, QSet<QString> allowPrograms,
                                                               QString dataRoot, QSet<QString> disabled,
                                                               QMap<QString, QString>* errors,
                                                               std::function<void(QString, QString, QString)> log,
                                                               QMap<QString, PluginManifest>* disabledManifests)
{
    QList<std::shared_ptr<PluginSource>> started;
    if (!QFileInfo(folder).isDir()) co_return started;
    QStringList folders;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // Folders with a leading dot are passed over, which includes the .staging- folders of
        // plug-ins still waiting for review.
        if (!entry.fileName().startsWith(QLatin1Char('.'))) folders.append(entry.filePath());
    }
    // Sorted so that the rule for duplicate ids gives the same winner on each run.
    folders.sort();

    // The plug-ins are processes of their own: they all start at once, so
    // one that takes its time at load holds up none of the others.
    std::map<QString, Starting> starting;
    for (const QString& path : folders) {
        if (!disabled.contains(idIn(path))) starting.emplace(path, startFolder(path, allowPrograms, dataRoot, log));
    }

    // Their outcomes are taken in folder order, so of two with one id the
    // first by path runs.
    QSet<QString> seen;
    for (const QString& path : folders) {
        auto task = starting.find(path);
        // No task means the folder was disabled in the first pass.
        if (task == starting.end()) {
            try {
                const PluginManifest manifest = PluginManifest::read(path);
                if (!seen.contains(manifest.info.id)) {
                    // A disabled plug-in also takes its id: an enabled one later in the order with
                    // the same id is then refused as a duplicate.
                    seen.insert(manifest.info.id);
                    if (disabledManifests) disabledManifests->insert(path, manifest);
                    continue;
                }
            } catch (const std::exception&) {
                // started below, so that its error is recorded
            }
            // Reached when the manifest of a disabled folder is unusable or its id is already
            // taken; starting it yields the error that is then recorded.
            task = starting.emplace(path, startFolder(path, allowPrograms, dataRoot, log)).first;
        }
        std::shared_ptr<PluginSource> source;
        std::exception_ptr failure;
        try {
            source = co_await std::move(task->second);
        } catch (...) {
            // Kept and handled after the try block, because closing a duplicate needs a co_await,
            // which C++ does not allow inside a catch handler.
            failure = std::current_exception();
        }
        if (!failure && seen.contains(source->id())) {
            // The duplicate has already started, so its worker is shut down properly before the
            // error is recorded.
            QCoro::Task<void> closing = source->close();
            co_await std::move(closing);
            failure = std::make_exception_ptr(
                SourceError(SourceErrorKind::setup, l10n::L().pluginErrDuplicateId(source->id())));
        }
        if (failure) {
            const QString text = failureText(failure);
            if (errors) errors->insert(path, text);
            // The plug-in's author looks in the log for why it did not start.
            if (log) log(QFileInfo(path).fileName(), QStringLiteral("error"), text);
            continue;
        }
        seen.insert(source->id());
        started.append(source);
    }
    co_return started;
}

}  // namespace plugin

/*
 * Joins one plug-in runtime to the program over a channel of JSON arrays that open with a tag. A
 * call enters either straight from its frame's text or as a parsed message; both ways lead into
 * the runtime and meet again where the result is written. Parsed messages wait until the load has
 * succeeded, and after a close no more are served. Requests of the runtime itself go out under a
 * number and come back as answers with the same number.
 */
#include "plugin/worker/worker_host.h"

#include <QCoreApplication>
#include <QTimer>

#include <string>

#include "core/lenient.h"
#include "l10n/l10n.h"
#include "plugin/call_frame.h"
#include "plugin/frame_channel.h"
#include "plugin/worker_protocol.h"

namespace plugin {

WorkerHost::WorkerHost(FrameChannel& channel, const Boot& boot, Watchdog& watchdog) : channel_(channel)
{
    dropTimer_.setSingleShot(true);
    connect(&dropTimer_, &QTimer::timeout, this, &WorkerHost::flushDropped);
    channel_.setRereadAfterDelivery(true);
    connect(&channel_, &FrameChannel::message, this, &WorkerHost::onMessage);
    channel_.setFrameTaker([this](QByteArrayView frame) { return serveCallFrame(frame); });
    // The program closed its end or ended: nothing is left to serve.
    connect(&channel_, &FrameChannel::ended, this, [] { QCoreApplication::exit(0); });

    auto ask = [this](const QString& kind, const Json& payload, PluginRuntime::Answer answer) {
        const qint64 id = ++askCounter_;
        // Stored before the request is sent, so the callback is in place whenever the answer with
        // this id comes in.
        asks_.insert(id, std::move(answer));
        channel_.send(Json::array({"ask", id, json::toStd(kind), payload}));
    };
    auto log = [this](const QString& level, const QString& message) { this->log(level, message); };
    runtime_ = std::make_unique<PluginRuntime>(boot, PluginManifest::parse(boot.manifest), ask, log, watchdog);
    runtime_->onBroken = [this](const QString& text) {
        channel_.send(Json::array({"broken", json::toStd(cutErrorText(text))}));
    };
}

WorkerHost::~WorkerHost() = default;

void WorkerHost::log(const QString& level, const QString& message)
{
    // One plug-in's flood must not use up the log of the whole run: so many
    // lines a second, each cut to a length, and one line for what was dropped.
    if (!logWindow_.isValid() || logWindow_.hasExpired(1000)) {
        // The count belongs to the window that has just ended, so it is reported before the new
        // window's first line.
        flushDropped();
        logWindow_.start();
        logLines_ = 0;
    }
    if (++logLines_ > maxLogLinesPerSecond) {
        ++droppedLines_;
        // Reports the drops at the end of the window even if no further line comes: with the first
        // drop 300 ms in, the timer runs 700 ms. The min keeps the interval from going below 0.
        if (!dropTimer_.isActive()) dropTimer_.start(int(1000 - std::min<qint64>(1000, logWindow_.elapsed())));
        return;
    }
    QString text = message;
    if (text.size() > maxLogLine) text = text.left(maxLogLine) + QStringLiteral("…");
    channel_.send(Json::array({"log", json::toStd(level), json::toStd(text)}));
}

void WorkerHost::flushDropped()
{
    dropTimer_.stop();
    if (droppedLines_ == 0) return;
    const QString text = QStringLiteral("%1 console lines dropped (more than %2 a second)")
                             .arg(std::exchange(droppedLines_, 0))
                             .arg(maxLogLinesPerSecond);
    channel_.send(Json::array({"log", "warn", json::toStd(text)}));
}

void WorkerHost::start()
{
    runtime_->load([this](const Outcome& outcome) {
        if (outcome.ok) {
            channel_.send(Json::array({"ready", outcome.value}));
            // Set after "ready" has gone out, so no result can overtake it. From here on new
            // messages are served at once instead of joining the list.
            ready_ = true;
            // What arrived during the load is served now, in order.
            const QList<Json> waiting = std::exchange(waiting_, {});
            for (const Json& message : waiting) serve(message);
            return;
        }
        channel_.send(Json::array({"failed", json::toStd(cutErrorText(outcome.message))}));
        // Ends once the current entry has unwound.
        QTimer::singleShot(0, this, [this] {
            runtime_->dispose();
            finish();
        });
    });
}

void WorkerHost::onMessage(const Json& message)
{
    if (!ready_) {
        waiting_.append(message);
        return;
    }
    serve(message);
}

bool WorkerHost::serveCallFrame(QByteArrayView frame)
{
    // Before "ready" messages wait in order, as the full reading keeps them.
    if (!ready_ || closing_) return false;
    const std::optional<CallFrame> call = readCallFrame(frame);
    if (!call) return false;
    // The callback holds its own copies of id and op, because the frame record is a local that
    // ends with this method.
    runtime_->callWritten(
        call->op, call->opText, call->paramsText,
        [this, id = call->id, op = call->op](const Outcome& outcome) { sendResult(id, op, outcome); });
    return true;
}

void WorkerHost::serve(const Json& message)
{
    if (closing_ || !message.is_array() || message.empty() || !message[0].is_string()) return;
    const std::string& tag = message[0].get_ref<const std::string&>();
    // A missing element reads as null, so short messages need no length checks below. The null is
    // static because a reference to it is returned.
    const auto at = [&](size_t i) -> const Json& {
        static const Json none;
        return i < message.size() ? message[i] : none;
    };
    if (tag == "call") {
        const qint64 id = models::_i(at(1));
        const QString op = models::_s(at(2));
        runtime_->call(op, at(3), [this, id, op](const Outcome& outcome) { sendResult(id, op, outcome); });
    } else if (tag == "setting") {
        runtime_->setSetting(models::_s(at(1)), models::_s(at(2)));
    } else if (tag == "language") {
        runtime_->setLanguage(models::_s(at(1)));
        // The worker's own texts, such as the one for a result that is too large, follow the
        // plug-in's language.
        l10n::setL(l10n::l10nForTag(runtime_->language()));
    } else if (tag == "answer") {
        // Taking removes the entry: a second answer with the same id, or one with an unknown id,
        // finds an empty callback and is ignored.
        const auto answer = asks_.take(models::_i(at(1)));
        if (!answer) return;
        const bool ok = at(2).is_boolean() && at(2).get<bool>();
        answer(ok, ok ? at(3) : Json(json::toStd(models::_s(at(3)))));
    } else if (tag == "close") {
        // Set before the dispose, so that results of calls failed by it are held back. They go out
        // after "closed", in the order they came, and only then does the worker finish.
        closing_ = true;
        runtime_->dispose();
        channel_.send(Json::array({"closed"}));
        closedSent_ = true;
        for (const std::string& result : std::exchange(held_, {})) channel_.sendText(result);
        finish();
    }
}

void WorkerHost::sendResult(qint64 id, const QString& op, const Outcome& outcome)
{
    const auto failure = [&](const QString& code, const QString& message) {
        return Json::array({"result", id, false, Json::array({json::toStd(code), json::toStd(cutErrorText(message))})});
    };
    // A success is written around the value's text, which the script's
    // settle already made.
    std::string text;
    if (outcome.ok) {
        const QByteArray value = outcome.jsonText();
        // The 32 spare bytes cover the 17 of the wrapping and an id of up to 15 digits. Id 7 with
        // the value {"a":1} gives ["result",7,true,{"a":1}].
        text.reserve(size_t(value.size()) + 32);
        text += "[\"result\",";
        text += std::to_string(id);
        text += ",true,";
        text.append(value.constData(), size_t(value.size()));
        text += ']';
    } else {
        text = json::dump(failure(outcome.code, outcome.message));
    }
    // No real source answers with this much; the program would only choke on it.
    if (qsizetype(text.size()) > FrameChannel::maxResultBytes) {
        // Replaces the whole text under the same id, so the call still gets an answer, now a
        // failure with an empty code.
        text = json::dump(failure(
            {}, l10n::L().pluginErrResultTooLarge(runtime_->name(), op, FrameChannel::maxResultBytes / 1024 / 1024)));
    }
    // The failures of a close follow "closed".
    if (closing_ && !closedSent_)
        held_.append(std::move(text));
    else
        channel_.sendText(text);
}

void WorkerHost::finish()
{
    channel_.flush(2000);
    QCoreApplication::exit(0);
}

}  // namespace plugin

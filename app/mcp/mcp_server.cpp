/*
 * Runs the life of the MCP endpoint: it opens and closes the HTTP listener on the loopback
 * address, keeps the list of registered sessions and sends frames to them. A new configuration
 * enters through applyConfig(), which stops, restarts or merely notifies; start() runs stop()
 * first, so the server holds one listener at most. While it listens, the ping timer and the
 * state's sourcesChanged signal lead to broadcasts, and the timer also expires idle sessions.
 * Closing a session can suspend, so sessions leave sessions_ before they are closed.
 */
#include "mcp/mcp_server.h"

#include <QHostAddress>
#include <algorithm>

#include "core/async.h"
#include "core/lifetime.h"
#include "l10n/l10n.h"
#include "mcp/core_tools.h"
#include "mcp/http_listener.h"
#include "mcp/session.h"
#include "mcp/tools_source.h"
#include "music/source.h"
#include "state/app_state.h"

namespace {

QList<McpTool> defaultTools() { return mcp::buildCoreTools() + mcp::tools_source::buildLazyTools(); }

}  // namespace

// Members are initialized in declaration order, so options_ has to stay declared before registry_,
// which reads it here. The timer gets its interval now but does not run until start() has a
// working listener.
McpServer::McpServer(AppState& state, std::function<void()> onChanged, McpServerOptions options)
    : state_(state),
      onChanged_(std::move(onChanged)),
      options_(std::move(options)),
      registry_(options_.tools.isEmpty() ? defaultTools() : options_.tools, options_.maxAnswerBytes)
{
    pingTimer_.setInterval(options_.pingInterval);
    connect(&pingTimer_, &QTimer::timeout, this, [this] { onPing(); });
}

// A destructor cannot await, so the sessions' streams are not closed here as stop() does; it ends
// the timer, the state connection and the listener.
McpServer::~McpServer()
{
    pingTimer_.stop();
    disconnect(stateListener_);
    if (listener_) listener_->close();
}

McpServiceFactory McpServer::factory(McpServerOptions options)
{
    // The options are captured by value, so the returned function can outlive the caller's
    // argument and can build several servers.
    return [options](AppState& state, std::function<void()> notify) -> std::unique_ptr<McpService> {
        return std::make_unique<McpServer>(state, std::move(notify), options);
    };
}

McpToolCounts McpServer::toolCounts() const { return registry_.counts(state_, config_); }

quint16 McpServer::port() const { return listener_ ? listener_->port() : 0; }

std::shared_ptr<McpSession> McpServer::session(const QString& id) const
{
    for (const auto& session : sessions_) {
        if (session->id == id) return session;
    }
    return nullptr;
}

void McpServer::changed()
{
    if (onChanged_) onChanged_();
}

QCoro::Task<void> McpServer::applyConfig(McpConfig config)
{
    // The new configuration is in place before the first suspension, so start(), toolCounts() and
    // the log line read the new values; the old one is kept for the comparisons below.
    const McpConfig old = std::exchange(config_, std::move(config));
    if (!config_.enabled) {
        co_await stop();
        co_return;
    }
    // A failed start leaves listener_ null, so applying the same configuration again makes another
    // attempt.
    if (!listener_ || config_.port != old.port) {
        co_await start(config_.port);
        co_return;
    }
    // A restart needs no such frame, because stop() has by then closed the sessions that could
    // receive it.
    if (config_.lazyLoading != old.lazyLoading || config_.readOnly != old.readOnly)
        broadcast(McpSession::listChangedFrame());
    changed();
}

QCoro::Task<void> McpServer::start(int port)
{
    // The server may be destroyed while stop() is suspended, so the guard is created before that
    // wait and awaited after it, before members are touched again.
    const lifetime::Guard alive(this);
    // Passing false leaves out the change callback in the middle of a restart; the changed() at
    // the end reports the outcome once.
    co_await stop(false);
    co_await alive;
    lastError_.clear();
    // The listener stays in a local until listen() succeeds, since listening() and port() take a
    // non-null listener_ to mean that the port is bound.
    auto listener = std::make_unique<mcp::http::Listener>(
        [this](const mcp::http::Request& head) { return screenHead(head); },
        [this](mcp::http::Connection* connection, const mcp::http::Request& request) {
            handleHttp(connection, request);
        },
        options_.http);
    QString error;
    if (listener->listen(QHostAddress(QHostAddress::LocalHost), quint16(port), &error)) {
        connect(listener.get(), &mcp::http::Listener::failed, this, [this](const QString& text) {
            lastError_ = text;
            changed();
        });
        listener_ = std::move(listener);
        // The baseline is taken before the signal is connected, so the first change is compared
        // with the sources as they were at the start.
        sourceFingerprint_ = computeFingerprint(state_);
        if (!stateListener_)
            stateListener_ = connect(&state_, &AppState::sourcesChanged, this, [this] { onAppStateChanged(); });
        pingTimer_.start();
        const McpToolCounts counts = toolCounts();
        qInfo().noquote() << QStringLiteral(
                                 "mcp: listening on %1 with %2 core and %3 extended tools of %4; lazy loading %5, "
                                 "read-only mode %6")
                                 .arg(config_.endpointUrl())
                                 .arg(counts.core)
                                 .arg(counts.lazy)
                                 .arg(counts.total)
                                 .arg(config_.lazyLoading ? QStringLiteral("on") : QStringLiteral("off"))
                                 .arg(config_.readOnly ? QStringLiteral("on") : QStringLiteral("off"));
    } else {
        lastError_ = l10n::L().mcpPortStartFailed(port, error);
        qWarning().noquote() << QStringLiteral("mcp: could not listen on 127.0.0.1:%1: %2").arg(port).arg(error);
    }
    changed();
}

QCoro::Task<void> McpServer::stop(bool notify)
{
    const lifetime::Guard alive(this);
    // The timer and the state connection go first, so neither broadcasts while the closings below
    // are awaited.
    pingTimer_.stop();
    if (stateListener_) {
        disconnect(stateListener_);
        stateListener_ = {};
    }
    // Taking the list out means session() no longer finds these sessions, and the loop walks a
    // list that nothing else can change during its waits.
    const auto taken = std::exchange(sessions_, {});
    for (const auto& session : taken) {
        co_await session->close();
        co_await alive;
    }
    if (auto listener = std::exchange(listener_, nullptr)) {
        const quint16 port = listener->port();
        listener->close();
        qInfo().noquote() << QStringLiteral("mcp: stopped listening on 127.0.0.1:%1").arg(port);
    }
    lastError_.clear();
    if (notify) changed();
    // Emitted at the end of a restart's stop as well; the argument lets receivers tell that case
    // (false) apart.
    emit stopped(notify);
}

// Both levels are sorted, so the order of operations or sources makes no difference: source b with
// z and source a with y and x give "a:x,y|b:z".
QString McpServer::computeFingerprint(const AppState& state)
{
    QStringList entries;
    for (const auto& source : state.sources().all()) {
        QStringList ops = source->ops().values();
        ops.sort();
        entries.append(source->id() + u':' + ops.join(u','));
    }
    entries.sort();
    return entries.join(u'|');
}

void McpServer::onAppStateChanged()
{
    if (sessions_.isEmpty()) return;
    const QString fingerprint = computeFingerprint(state_);
    if (fingerprint == sourceFingerprint_) return;
    sourceFingerprint_ = fingerprint;
    broadcast(McpSession::listChangedFrame());
}

void McpServer::broadcast(const QByteArray& frame)
{
    // Iterates over a copy, which keeps the loop valid and the sessions alive should sending a
    // frame lead to a change of sessions_.
    const auto sessions = sessions_;
    for (const auto& session : sessions) session->broadcast(frame);
}

void McpServer::onPing()
{
    broadcast(McpSession::kPingFrame);
    // Expiry is checked on ping ticks, so it comes up to one interval late: with 1800 s idle and
    // 25 s pings, a session goes between 1800 and about 1825 s after lastSeen.
    dropIdleSessions();
}

void McpServer::dropIdleSessions()
{
    const std::chrono::steady_clock::time_point current = now();
    QList<std::shared_ptr<McpSession>> idle;
    for (const auto& session : sessions_) {
        // Candidates are collected first, because removing them here would alter the list being
        // iterated. An open stream keeps a session however old its lastSeen is.
        if (session->streamCount() == 0 && current - session->lastSeen > options_.sessionIdle) idle.append(session);
    }
    if (idle.isEmpty()) return;
    for (const auto& session : idle) {
        sessions_.removeOne(session);
        async::start(session->close(), QStringLiteral("mcp: "));
    }
    changed();
}

// Must apply the same test as registerSession(), but evicts nothing: with 64 of 64 sessions
// registered, one without a stream is enough for true.
bool McpServer::roomForSession() const
{
    return sessions_.size() < options_.maxSessions ||
           std::any_of(sessions_.cbegin(), sessions_.cend(), [](const auto& s) { return s->streamCount() == 0; });
}

// A session with an open stream is never evicted: its client is connected.
std::shared_ptr<McpSession> McpServer::registerSession()
{
    if (sessions_.size() >= options_.maxSessions) {
        std::shared_ptr<McpSession> evicted;
        for (const auto& session : std::as_const(sessions_)) {
            if (session->streamCount() > 0) continue;
            // The strict comparison means that of two equally old candidates the one registered
            // earlier is evicted.
            if (!evicted || session->lastSeen < evicted->lastSeen) evicted = session;
        }
        // Null tells the caller that each registered session has an open stream and nothing was
        // registered.
        if (!evicted) return nullptr;
        sessions_.removeOne(evicted);
        async::start(evicted->close(), QStringLiteral("mcp: "));
    }
    auto session = std::make_shared<McpSession>(McpSession::newId(), options_.writeTimeout);
    // The field's default comes from the real steady clock; it is overwritten because the idle
    // check subtracts it from now(), which may use a replaced clock.
    session->lastSeen = now();
    sessions_.append(session);
    changed();
    return session;
}

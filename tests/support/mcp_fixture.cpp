/*
 * Sets up an application state with one fake local source and an MCP server over it, and lets a
 * test talk to that server without a network. tool() and listedNames() go through request(), which
 * wraps a method in a JSON-RPC message, and send() dispatches it and waits for the reply.
 * MemoryStream keeps written frames in a list and can act as a stream that never drains.
 */
#include "support/mcp_fixture.h"
#include "support/app_state_test_access.h"

#include <QCoroTimer>
#include <QTcpServer>
#include <QTimer>

#include "support/task_wait.h"

QSet<QString> allSourceOps()
{
    return {"home",           "browse",      "search",         "library",       "album",
            "artist",         "playlist",    "lyrics",         "stream",        "similar",
            "profile",        "hotSearches", "recent",         "liked",         "like",
            "savedAlbums",    "playlists",   "createPlaylist", "addToPlaylist", "removeFromPlaylist",
            "deletePlaylist", "station",     "dislike",        "comments",      "postComment",
            "likeComment"};
}

// Port 0 makes the system pick a free port. The probe closes on return, so the caller can then
// listen there itself.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

McpTool lazyTool(const char* name, const char* category, std::optional<QString> op, bool mutates,
                 McpToolHandler handler)
{
    McpTool tool;
    tool.name = QString::fromLatin1(name);
    tool.category = QString::fromLatin1(category);
    tool.description = QStringLiteral("Fixture tool ") + tool.name;
    tool.inputSchema = Json{{"type", "object"}, {"properties", Json::object()}, {"additionalProperties", false}};
    // Without a handler of its own the tool answers {"done": true}.
    tool.handler = handler ? std::move(handler) : [](Json, McpCallContext) -> QCoro::Task<Json> {
        co_return Json{{"done", true}};
    };
    tool.mutatesData = mutates;
    tool.requiredOp = std::move(op);
    return tool;
}

McpFixture::McpFixture(McpServerOptions options)
{
    AppStateOptions appOptions;
    appOptions.makeEngine = slot.factory();
    app = std::make_unique<AppState>(std::move(appOptions));
    local = std::make_shared<FakeSource>(QStringLiteral("local"), allSourceOps());
    // The source is registered before the server is built over the state.
    internals(*app).sources.add(local);
    server = std::make_unique<McpServer>(
        *app, [this] { ++changes; }, std::move(options));
}

McpFixture::~McpFixture()
{
    // The server was given a reference to the state, so it is stopped and destroyed before the
    // state is disposed of.
    waitTask(server->stop(false));
    server.reset();
    app->dispose();
}

void McpFixture::configure(bool lazyLoading, bool readOnly)
{
    McpConfig config;
    config.lazyLoading = lazyLoading;
    config.readOnly = readOnly;
    waitTask(server->applyConfig(config));
}

std::optional<Json> McpFixture::send(const Json& message) { return waitTask(server->dispatch(message, session)); }

Json McpFixture::request(const char* method, const Json& params)
{
    Json message = Json::object();
    message["jsonrpc"] = "2.0";
    message["id"] = 1;
    message["method"] = method;
    message["params"] = params;
    // A message that gets no reply becomes a null value.
    return send(message).value_or(Json());
}

// Expects a result whose first content item holds text; a protocol error has no such result. Text
// that parses as JSON comes back as that value, so {"done":true} gives an object, and other text
// comes back as a plain string.
McpFixture::ToolAnswer McpFixture::tool(const QString& name, const Json& arguments)
{
    const Json answer = request("tools/call", Json{{"name", json::toStd(name)}, {"arguments", arguments}});
    const Json& result = answer["result"];
    const std::string text = result["content"][0]["text"].get<std::string>();
    ToolAnswer out;
    out.value = Json::parse(text, nullptr, false);
    if (out.value.is_discarded()) out.value = text;
    out.isError = result.value("isError", false);
    return out;
}

QStringList McpFixture::listedNames()
{
    QStringList names;
    const Json answer = request("tools/list");
    for (const Json& tool : answer["result"]["tools"])
        names.append(QString::fromStdString(tool["name"].get<std::string>()));
    return names;
}

void MemoryStream::write(const QByteArray& bytes) { frames.append(bytes); }

QCoro::Task<bool> MemoryStream::flush(std::chrono::milliseconds timeout)
{
    // A stuck stream waits out the whole timeout and then reports false, as if the peer had
    // stopped reading.
    if (!stuck) co_return true;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(timeout);
    co_await timer;
    co_return false;
}

QCoro::Task<void> MemoryStream::close(std::chrono::milliseconds)
{
    closed = true;
    co_return;
}

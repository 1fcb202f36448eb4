/*
 * Turns one JSON-RPC message into its reply, or into no reply when the message carries no id.
 * dispatch() picks the handler by method name, and a handler refuses by throwing JsonRpcException,
 * which dispatch() turns into an error reply with the request's id. Tool calls go on to registry_
 * and resource reads to readMcpResource(), both working on the shared state_. The session matters
 * only to the tool list and tool calls, which receive it.
 */
#include "core/errors.h"
#include "core/lenient.h"
#include "core/version.h"
#include "mcp/json_rpc.h"
#include "mcp/mcp_server.h"
#include "mcp/resources.h"
#include "mcp/session.h"
#include "state/app_state.h"

// What each JSON-RPC message of a POST body does.

namespace {

// Offered to a client that asks for neither of the two versions named here.
constexpr char kLatestProtocol[] = "2025-03-26";
constexpr char kOlderProtocol[] = "2024-11-05";

constexpr char kLazyInstructions[] =
    "Melvanto MCP Server (lazy-loading mode). Core playback/search/queue tools are directly available. Call "
    "mlv_discover_tools(category or query) to inspect and unlock additional toolsets (lyrics, playlist, library, "
    "discovery, radio, comments, sources, navigation), then call them directly or via mlv_call_tool.";
constexpr char kFullInstructions[] =
    "Melvanto MCP Server (full-exposure mode). All tools supported by currently loaded music sources are available "
    "directly.";

// A value of another type, such as a number, gives an empty string, so callers need only test for
// emptiness.
QString textOf(const Json& value)
{
    return value.is_string() ? json::toQString(value.get_ref<const std::string&>()) : QString();
}

}  // namespace

// Message and session are taken by value because the coroutine may suspend and must then own what
// it uses.
QCoro::Task<std::optional<Json>> McpServer::dispatch(Json message, std::shared_ptr<McpSession> session)
{
    // Presence of the key decides, not its value: a message with "id": null still counts as a
    // request and is answered.
    const bool request = message.is_object() && message.contains("id");
    const Json id = request ? message["id"] : Json();
    const Json& methodValue = models::field(message, "method");
    const QString method = textOf(methodValue);
    if (method.isEmpty()) {
        if (request) co_return mcp::jsonRpcError(id, mcp::kInvalidRequest, QStringLiteral("Missing method"));
        co_return std::nullopt;
    }
    // Without an id no handler runs, whatever the method, so a tools/call sent as a notification
    // has no effect.
    if (!request) co_return std::nullopt;
    const Json& given = models::field(message, "params");
    // Params that are not an object, an array for instance, are replaced by an empty object, so
    // the handlers report the missing field themselves.
    Json params = given.is_object() ? given : Json::object();

    Json failure;
    try {
        Json result;
        if (method == QLatin1String("initialize")) {
            result = co_await onInitialize(std::move(params));
        } else if (method == QLatin1String("ping")) {
            result = Json::object();
        } else if (method == QLatin1String("tools/list")) {
            result = Json{{"tools", registry_.listTools(state_, config_, *session)}};
        } else if (method == QLatin1String("tools/call")) {
            result = co_await onToolsCall(std::move(params), session);
        } else if (method == QLatin1String("resources/list")) {
            result = Json{{"resources", mcp::resourceDescriptors()}};
        } else if (method == QLatin1String("resources/read")) {
            result = onResourcesRead(params);
        } else {
            throw JsonRpcException(mcp::kMethodNotFound, QStringLiteral("Method not found: ") + method);
        }
        co_return mcp::jsonRpcResult(id, std::move(result));
    } catch (const JsonRpcException& e) {
        failure = mcp::jsonRpcError(id, e.code(), e.message());
    } catch (...) {
        // Whatever else a handler throws ends here, so the client still gets a reply under its id.
        failure = mcp::jsonRpcError(id, mcp::kInternalError, errorText(std::current_exception()));
    }
    co_return failure;
}

QCoro::Task<Json> McpServer::onInitialize(Json params)
{
    const QString asked = textOf(models::field(params, "protocolVersion"));
    // A known version is echoed back as asked; an unknown or missing one is answered with the
    // latest, leaving the client to decide whether to go on.
    const bool known = asked == QLatin1String(kLatestProtocol) || asked == QLatin1String(kOlderProtocol);
    Json result = Json::object();
    result["protocolVersion"] = known ? json::toStd(asked) : std::string(kLatestProtocol);
    result["capabilities"] = Json{{"tools", Json{{"listChanged", true}}}, {"resources", Json::object()}};
    result["serverInfo"] = Json{{"name", "melvanto"}, {"version", version::kAppVersion}};
    result["instructions"] = config_.lazyLoading ? kLazyInstructions : kFullInstructions;
    co_return result;
}

QCoro::Task<Json> McpServer::onToolsCall(Json params, std::shared_ptr<McpSession> session)
{
    const QString name = textOf(models::field(params, "name"));
    if (name.isEmpty()) throw JsonRpcException(mcp::kInvalidParams, QStringLiteral("Missing tool \"name\"."));
    const Json& given = models::field(params, "arguments");
    // Arguments that are not an object reach the tool as an empty object.
    Json arguments = given.is_object() ? given : Json::object();
    co_return co_await registry_.callTool(name, std::move(arguments), &state_, config_, std::move(session));
}

// Runs without suspending, so dispatch() calls it directly; its exceptions take the same path as
// those of the coroutines.
Json McpServer::onResourcesRead(const Json& params)
{
    const QString uri = textOf(models::field(params, "uri"));
    if (uri.isEmpty()) throw JsonRpcException(mcp::kInvalidParams, QStringLiteral("Missing resource \"uri\"."));
    return mcp::readMcpResource(uri, state_);
}

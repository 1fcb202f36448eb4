/*
 * Holds the MCP tools, lists them for a session, searches and counts them, and runs one by name.
 * isAvailable is the common gate, so these paths agree on which tools the config and the loaded
 * sources allow. The session carries the unlocked names and categories: discoverTools adds to them
 * and listTools reads them. Handlers return plain values or throw, and callTool turns either into
 * a tool result. The two meta tools reach the registry through the pointer in their call context.
 */
#include "mcp/tool_registry.h"

#include "core/errors.h"
#include "mcp/json_rpc.h"
#include "mcp/session.h"
#include "mcp/tool_args.h"
#include "music/source.h"
#include "state/app_state.h"

namespace {

using mcp::tools_core::_bool;
using mcp::tools_core::_str;

Json errorValue(const QString& text)
{
    Json j = Json::object();
    j["error"] = json::toStd(text);
    return j;
}

QString readOnlyText(const QString& name)
{
    return QStringLiteral("Tool \"") + name + QStringLiteral("\" is disabled because MCP read-only mode is enabled.");
}

QString unsupportedText(const QString& name)
{
    return QStringLiteral("Tool \"") + name +
           QStringLiteral("\" is not supported by any currently loaded music source.");
}

}  // namespace

Json McpTool::toMcpSchema() const
{
    Json annotations = Json::object();
    annotations["readOnlyHint"] = readOnlyHint;
    annotations["destructiveHint"] = destructiveHint;
    annotations["idempotentHint"] = idempotentHint;
    annotations["openWorldHint"] = false;
    Json j = Json::object();
    j["name"] = json::toStd(name);
    j["description"] = json::toStd(description);
    j["inputSchema"] = inputSchema;
    j["annotations"] = std::move(annotations);
    return j;
}

Json McpTool::toSummary() const
{
    Json j = Json::object();
    j["name"] = json::toStd(name);
    j["category"] = json::toStd(category);
    j["description"] = json::toStd(description);
    // A mark is written only when true, so a missing key reads as false.
    if (mutatesData) j["mutatesData"] = true;
    if (destructiveHint) j["destructive"] = true;
    return j;
}

McpToolRegistry::McpToolRegistry(QList<McpTool> tools, qsizetype answerBound)
    : tools_(std::move(tools)), answerBound_(answerBound)
{
    // The index holds positions rather than pointers, so it stays right when the registry is
    // copied along with its list. If two tools share a name, insert replaces the value and the
    // later one is found.
    for (qsizetype i = 0; i < tools_.size(); ++i) byName_.insert(tools_.at(i).name, i);
}

const McpTool* McpToolRegistry::operator[](const QString& name) const
{
    const auto it = byName_.constFind(name);
    return it == byName_.cend() ? nullptr : &tools_.at(*it);
}

// Session unlocking plays no part here: it decides what listTools shows, not what may run.
bool McpToolRegistry::isAvailable(const McpTool& tool, const AppState& state, const McpConfig& config) const
{
    // Read-only mode is tested first and on its own, which lets callTool work out the cause of a
    // refusal: if this condition does not hold there, only requiredOp is left.
    if (config.readOnly && tool.mutatesData) return false;
    if (!tool.requiredOp) return true;
    const auto& all = state.sources().all();
    // One capable source is enough. With no sources loaded any_of gives false, so a tool with a
    // requiredOp is then unavailable.
    return std::any_of(all.cbegin(), all.cend(), [&](const auto& source) { return source->can(*tool.requiredOp); });
}

Json McpToolRegistry::listTools(const AppState& state, const McpConfig& config, const McpSession& session) const
{
    Json list = Json::array();
    for (const McpTool& tool : tools_) {
        if (!isAvailable(tool, state, config)) continue;
        if (config.lazyLoading) {
            // Unlocking by category opens the whole toolset, including tools that were unavailable
            // when it was unlocked; unlocking by name opens one tool.
            const bool unlocked =
                session.unlockedCategories.contains(tool.category) || session.unlockedNames.contains(tool.name);
            if (!tool.core && !tool.meta && !unlocked) continue;
        } else if (tool.meta) {
            continue;
        }
        list.push_back(tool.toMcpSchema());
    }
    return list;
}

// Name, arguments, config and session are taken by value because the coroutine may suspend, and a
// reference to a caller's temporary could dangle by then. The state and the registry itself must
// outlive the call.
QCoro::Task<Json> McpToolRegistry::callTool(QString name, Json arguments, AppState* state, McpConfig config,
                                            std::shared_ptr<McpSession> session) const
{
    const McpTool* tool = (*this)[name];
    if (!tool) {
        Json value = errorValue(QStringLiteral("Unknown tool: ") + name);
        value["hint"] = "Use mlv_discover_tools to see available tools.";
        co_return mcp::toolResult(value, true);
    }
    if (!isAvailable(*tool, *state, config)) {
        const bool readOnly = config.readOnly && tool->mutatesData;
        co_return mcp::toolResult(errorValue(readOnly ? readOnlyText(name) : unsupportedText(name)), true);
    }
    Json failure;
    try {
        // A named context, not a temporary of the co_await (docs/coroutines.md).
        McpCallContext context{state, config, session, this, answerBound_};
        Json value = co_await tool->handler(std::move(arguments), context);
        if (value.is_null()) value = Json{{"ok", true}};
        co_return mcp::toolResult(value);
    } catch (const SourceError& e) {
        const QString kind = sourceErrorKindName(e.kind());
        failure = errorValue(e.message().isEmpty() ? kind : e.message());
        failure["code"] = json::toStd(kind);
    } catch (const ArgumentError& e) {
        failure = errorValue(e.message().isEmpty() ? e.text() : e.message());
    } catch (const std::exception& e) {
        failure = errorValue(errorText(e));
    } catch (...) {
        // Takes thrown values that do not derive from std::exception, which would otherwise leave
        // the coroutine and break the promise that callTool never throws.
        failure = errorValue(errorText(std::current_exception()));
    }
    co_return mcp::toolResult(failure, true);
}

Json McpToolRegistry::discoverTools(const AppState& state, const McpConfig& config, McpSession& session,
                                    QString category, bool enable, bool includeSchema, QString query) const
{
    category = category.trimmed().toLower();
    query = query.trimmed().toLower();

    Json categories = Json::object();
    QList<const McpTool*> matches;
    for (const McpTool& tool : tools_) {
        if (tool.core || tool.meta || !isAvailable(tool, state, config)) continue;
        const std::string key = json::toStd(tool.category);
        // Counted before the two filters, so the categories show each available toolset and its
        // size even when the filters match nothing.
        categories[key] = categories.value(key, 0) + 1;
        if (!category.isEmpty() && tool.category.toLower() != category) continue;
        if (!query.isEmpty()) {
            // The query is one substring of this joined text, not a set of words: in "get_album
            // discovery get album metadata", the query "album metadata" matches and "metadata
            // album" does not.
            const QString haystack = (tool.name + u' ' + tool.category + u' ' + tool.description).toLower();
            if (!haystack.contains(query)) continue;
        }
        matches.append(&tool);
    }

    bool unlockedSomething = false;
    if (enable && config.lazyLoading && !matches.isEmpty()) {
        // The whole category is unlocked only when no query narrowed the search. With category
        // "library" and query "recent", just the matching names are unlocked and the rest of the
        // toolset stays as it was. An unknown category matches nothing and so is not stored.
        if (!category.isEmpty() && query.isEmpty() && !session.unlockedCategories.contains(category)) {
            session.unlockedCategories.insert(category);
            unlockedSomething = true;
        }
        // Tools already unlocked by name are passed over, so repeating the same call finds nothing
        // new and does not call notify again.
        for (const McpTool* tool : matches) {
            if (session.unlockedNames.contains(tool->name)) continue;
            session.unlockedNames.insert(tool->name);
            unlockedSomething = true;
        }
        if (unlockedSomething) session.notify();
    }

    Json tools = Json::array();
    for (const McpTool* tool : matches) {
        if (includeSchema) {
            Json entry = tool->toMcpSchema();
            entry["category"] = json::toStd(tool->category);
            tools.push_back(std::move(entry));
        } else {
            tools.push_back(tool->toSummary());
        }
    }
    Json result = Json::object();
    result["lazyLoading"] = config.lazyLoading;
    result["categories"] = std::move(categories);
    result["matchedCount"] = matches.size();
    if (unlockedSomething) result["unlockedInSession"] = true;
    result["tools"] = std::move(tools);
    result["usage"] =
        "Call any discovered tool directly (if your client refreshed tools/list) or via mlv_call_tool(name, "
        "arguments).";
    return result;
}

McpToolCounts McpToolRegistry::counts(const AppState& state, const McpConfig& config) const
{
    McpToolCounts counts;
    for (const McpTool& tool : tools_) {
        // The meta tools are marked core as well, so testing meta first keeps them out of both
        // numbers.
        if (tool.meta || !isAvailable(tool, state, config)) continue;
        (tool.core ? counts.core : counts.lazy) += 1;
    }
    counts.total = counts.core + counts.lazy;
    return counts;
}

namespace mcp {

namespace {

Json stringProperty(const char* description) { return Json{{"type", "string"}, {"description", description}}; }

QCoro::Task<Json> discoverHandler(Json arguments, McpCallContext context)
{
    const QString category = _str(arguments, "category");
    const QString query = _str(arguments, "query");
    // These defaults repeat the ones declared in the schema in buildMetaTools, and have to change
    // together with them.
    const bool includeSchema = _bool(arguments, "includeSchema").value_or(true);
    const bool enable = _bool(arguments, "enable").value_or(true);
    co_return context.registry->discoverTools(*context.state, context.config, *context.session, category, enable,
                                              includeSchema, query);
}

QCoro::Task<Json> callHandler(Json arguments, McpCallContext context)
{
    const QString name = _str(arguments, "name");
    if (name.isEmpty()) throw ArgumentError(QStringLiteral("name is required."));
    if (name == QLatin1String("mlv_call_tool"))
        throw ArgumentError(QStringLiteral("Cannot recursively invoke mlv_call_tool."));
    const Json& given = models::field(arguments, "arguments");
    Json inner = given.is_object() ? given : Json::object();
    const McpTool* tool = (*context.registry)[name];
    if (!tool)
        throw ArgumentError(QStringLiteral("Unknown tool \"") + name +
                            QStringLiteral("\". Call mlv_discover_tools first."));
    // callTool has only checked mlv_call_tool itself, which has no requiredOp and is not marked as
    // mutating, so it passes even in read-only mode. The target tool needs its own check here.
    if (!context.registry->isAvailable(*tool, *context.state, context.config))
        throw ArgumentError(QStringLiteral("Tool \"") + name +
                            QStringLiteral("\" is currently unavailable (disabled by read-only mode or unsupported "
                                           "by loaded sources)."));
    // Runs the handler directly, not through callTool, so its raw value is wrapped once by the
    // outer call. A null passes through as well and becomes {"ok": true} there.
    co_return co_await tool->handler(std::move(inner), context);
}

}  // namespace

QList<McpTool> buildMetaTools()
{
    McpTool discover;
    discover.name = QStringLiteral("mlv_discover_tools");
    discover.category = QStringLiteral("meta");
    discover.description = QStringLiteral(
        "Discover additional Melvanto MCP tools on demand (lazy loading). Filter by category (lyrics, playlist, "
        "library, discovery, radio, comments, sources, navigation) or keyword query. Discovered tools are unlocked "
        "for this session and can be called directly or via mlv_call_tool.");
    Json category = Json::object();
    category["type"] = "string";
    // discoverTools compares with the tools' own categories and does not consult this list, so a
    // new toolset has to be added here and in the description above.
    category["enum"] = {"lyrics", "playlist", "library", "discovery", "radio", "comments", "sources", "navigation"};
    category["description"] = "Optional toolset category to inspect and unlock.";
    Json properties = Json::object();
    properties["category"] = std::move(category);
    properties["query"] = stringProperty("Optional keyword to search tool names and descriptions.");
    properties["includeSchema"] = Json{
        {"type", "boolean"}, {"default", true}, {"description", "Include full JSON inputSchema for matched tools."}};
    properties["enable"] =
        Json{{"type", "boolean"},
             {"default", true},
             {"description", "Unlock matched tools in this session and emit notifications/tools/list_changed."}};
    discover.inputSchema =
        Json{{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
    discover.handler = discoverHandler;
    discover.core = true;
    discover.meta = true;
    discover.readOnlyHint = true;
    discover.idempotentHint = true;

    McpTool call;
    call.name = QStringLiteral("mlv_call_tool");
    call.category = QStringLiteral("meta");
    call.description = QStringLiteral(
        "Invoke any lazy-loaded Melvanto tool by name after discovering it via mlv_discover_tools. Useful for "
        "clients that do not dynamically refresh tools/list.");
    Json callProperties = Json::object();
    callProperties["name"] = stringProperty("Exact name of the tool to invoke.");
    callProperties["arguments"] = Json{{"type", "object"},
                                       {"additionalProperties", true},
                                       {"description", "Arguments matching the tool inputSchema."}};
    call.inputSchema = Json{{"type", "object"},
                            {"properties", std::move(callProperties)},
                            {"required", {"name"}},
                            {"additionalProperties", false}};
    call.handler = callHandler;
    // readOnlyHint stays false because the tool it runs may change data. mutatesData stays false
    // too, so that reading tools can still be called through it in read-only mode.
    call.core = true;
    call.meta = true;

    return {discover, call};
}

}  // namespace mcp

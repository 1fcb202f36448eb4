/*
 * Checks an MCP server at the protocol level: JSON-RPC envelopes, argument readers, tool listing
 * and discovery, error texts, source lookup and the event streams of a session. Most tests that
 * need a server build an McpFixture, send it one JSON message and compare the serialized answer as
 * a whole string, so key order, escaping and number format are part of what is checked. The tool
 * tests share one tool set, and their expected counts and listings depend on its contents and
 * order. The stream tests attach in-memory streams to a session and wait on the event loop for
 * frames to arrive.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/errors.h"
#include "core_tool_names.h"
#include "l10n/l10n.h"
#include "mcp/core_tools.h"
#include "mcp/json_rpc.h"
#include "mcp/tool_args.h"
#include "support/app_state_test_access.h"
#include "support/json_text.h"
#include "support/mcp_fixture.h"
#include "support/task_wait.h"

using namespace std::chrono_literals;

namespace {

// Yields a null result, which the server reports as {"ok":true}; lazyListingGrowsWithDiscovery
// checks that by calling list_sources.
QCoro::Task<Json> answerNothing(Json, McpCallContext) { co_return Json(); }
// Has no co_await or co_return, so it is a plain function and not a coroutine: the exception
// leaves the call itself, before any task exists. The error carries a kind but no message.
QCoro::Task<Json> failUnsupported(Json, McpCallContext) { throw SourceError(SourceErrorKind::unsupported); }
// Also throws straight from the call, but with a standard exception, which has no error kind to
// turn into a "code" member.
QCoro::Task<Json> failPlainly(Json, McpCallContext) { throw std::runtime_error("boom"); }

// The core and meta tools and a few lazy ones, one of which needs an
// operation no source offers.
McpServerOptions fixtureTools()
{
    // Adding, removing or reordering a tool here changes the expected listings, category counts
    // and toolCounts() values in the tests below.
    McpServerOptions options;
    options.tools = mcp::buildCoreTools();
    // The third argument names the source operation a tool needs, or nullopt if it needs none. The
    // fourth marks a tool that changes data, here create_playlist, which read-only mode then
    // refuses. Tools without a handler of their own answer {"done":true}.
    options.tools << lazyTool("get_lyrics", "lyrics", QStringLiteral("lyrics"))
                  << lazyTool("get_karaoke", "lyrics", QStringLiteral("lyrics"))
                  << lazyTool("create_playlist", "playlist", QStringLiteral("createPlaylist"), true)
                  << lazyTool("get_playlist", "playlist", QStringLiteral("playlist"))
                  << lazyTool("list_sources", "sources", std::nullopt, false, answerNothing)
                  << lazyTool("fail_unsupported", "sources", std::nullopt, false, failUnsupported)
                  << lazyTool("fail_plainly", "sources", std::nullopt, false, failPlainly)
                  << lazyTool("get_moon", "discovery", QStringLiteral("moon"));
    return options;
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row.
class TestMcpProtocol : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The expected messages are English, so the language
    // is fixed here rather than taken from the machine.
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    // The id must come back with its JSON type intact: 7 and 7.0 are separate rows because a
    // reader that turned ids into plain integers would lose the ".0".
    void envelopesKeepKeyOrderAndEchoIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("integer") << "7";
        QTest::newRow("real") << "7.0";
        QTest::newRow("null") << "null";
        QTest::newRow("text") << "\"a\\\"b\"";
        QTest::newRow("object") << "{\"k\":[1]}";
    }
    // The row's text is parsed, put in an envelope and serialized again, then compared with the
    // same text. A new row must therefore be written in compact form, without spaces between
    // tokens.
    void envelopesKeepKeyOrderAndEchoIds()
    {
        QFETCH(QString, id);
        const Json parsed = Json::parse(id.toStdString());
        QCOMPARE(dumped(mcp::jsonRpcResult(parsed, Json::object())),
                 QStringLiteral(R"({"jsonrpc":"2.0","id":%1,"result":{}})").arg(id));
        const QString expected1 =
            QStringLiteral("{\"jsonrpc\":\"2.0\",\"id\":%1,\"error\":{\"code\":-32601,\"message\":\"x \\\"y\\\"\"}}");
        // The quotes inside the message have to come out escaped, while the id is inserted as raw
        // JSON.
        QCOMPARE(dumped(mcp::jsonRpcError(parsed, -32601, QStringLiteral("x \"y\""))), expected1.arg(id));
    }

    // A string result becomes the text as it stands; other values are serialized compactly into
    // the text, so an object ends up as JSON inside a JSON string with its quotes escaped once
    // more.
    void toolResultsCarryTextOrCompactJson()
    {
        QCOMPARE(dumped(mcp::toolResult(Json("plain text"))),
                 QStringLiteral(R"({"content":[{"type":"text","text":"plain text"}]})"));
        const QString expected2 =
            QStringLiteral("{\"content\":[{\"type\":\"text\",\"text\":\"{\\\"a\\\":1,\\\"b\\\":true}\"}]}");
        QCOMPARE(dumped(mcp::toolResult(Json{{"a", 1}, {"b", true}})), expected2);
        // The second argument marks a failure. Without it the "isError" member is left out
        // altogether, as the two results above show.
        QCOMPARE(dumped(mcp::toolResult(Json(3), true)),
                 QStringLiteral(R"({"content":[{"type":"text","text":"3"}],"isError":true})"));
        QCOMPARE(JsonRpcException(-32602, QStringLiteral("m")).text(), QStringLiteral("JsonRpcException(-32602): m"));
        QCOMPARE(dumped(mcp::jsonRpcNotification()),
                 QStringLiteral(R"({"jsonrpc":"2.0","method":"notifications/tools/list_changed"})"));
    }

    // The integer reader is called with the fallback 99, so 99 in that column means the value was
    // refused. The other two readers return an optional, for which NaN and -1 stand in as "no
    // value".
    void argumentReadersRefuseWhatIsNotANumber_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<double>("real");  // NaN: none
        QTest::addColumn<int>("flag");     // -1: none
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("integer") << R"({"value":12})" << qint64(12) << 12.0 << -1;
        // A JSON number is cut toward zero, so -3.9 gives -3 and not -4.
        QTest::newRow("real truncates") << R"({"value":-3.9})" << qint64(-3) << -3.9 << -1;
        QTest::newRow("text numbers") << R"({"value":" 42 "})" << qint64(42) << 42.0 << -1;
        // Text is held to a stricter rule than a number: "0.5" is not read as an integer and gives
        // the fallback 99, although the number -3.9 above is truncated.
        QTest::newRow("text real") << R"({"value":"0.5"})" << qint64(99) << 0.5 << -1;
        QTest::newRow("nan text") << R"({"value":"nan"})" << qint64(99) << none << -1;
        QTest::newRow("inf text") << R"({"value":"inf"})" << qint64(99) << none << -1;
        QTest::newRow("infinite number") << "INF" << qint64(99) << none << -1;
        // The integer reader stops at 1e15, while the real reader returns the same input unclamped
        // as about 1.23e20.
        QTest::newRow("huge integer is clamped")
            << R"({"value":123456789012345678901})" << qint64(1e15) << 1.2345678901234568e20 << -1;
        QTest::newRow("flag text any case") << R"({"value":"TRUE"})" << qint64(99) << none << 1;
        QTest::newRow("flag") << R"({"value":false})" << qint64(99) << none << 0;
        QTest::newRow("missing") << R"({})" << qint64(99) << none << -1;
    }
    // Runs all three readers over the same arguments, so a row also shows that a value meant for
    // one reader is refused by the others: "TRUE" is a flag but neither an integer nor a real.
    void argumentReadersRefuseWhatIsNotANumber()
    {
        QFETCH(QString, arguments);
        QFETCH(double, real);
        QFETCH(int, flag);
        // The parser refuses 1e999 itself; an infinite value can only be built.
        const Json args = arguments == QLatin1String("INF") ? Json{{"value", std::numeric_limits<double>::infinity()}}
                                                            : Json::parse(arguments.toStdString());
        QTEST(mcp::tools_core::_int(args, "value", 99), "integer");
        const std::optional<double> read = mcp::tools_core::_double(args);
        // NaN compares unequal to itself, so the row is tested with isnan first, and the values
        // are compared when one was read.
        QCOMPARE(read.has_value(), !std::isnan(real));
        if (read) QCOMPARE(*read, real);
        const std::optional<bool> b = mcp::tools_core::_bool(args, "value");
        QCOMPARE(b ? int(*b) : -1, flag);
        // Blank text that is present is trimmed to an empty string and does not trigger the
        // fallback; the fallback is for a value of another type, as in the next line.
        QCOMPARE(mcp::tools_core::_str(Json{{"k", "  "}}, "k", QStringLiteral("fallback")), QString());
        QCOMPARE(mcp::tools_core::_str(Json{{"k", 1}}, "k", QStringLiteral("fallback")), QStringLiteral("fallback"));
    }

    // What separates a request from a notification is whether the "id" member is present, not its
    // value: a null id still gets an answer, while a message without one gets none even when it is
    // malformed.
    void requestsAndNotificationsAreToldApart()
    {
        McpFixture f;
        // A ping with a null id is answered with that id.
        QCOMPARE(dumped(*f.send(Json::parse(R"({"jsonrpc":"2.0","id":null,"method":"ping"})"))),
                 QStringLiteral(R"({"jsonrpc":"2.0","id":null,"result":{}})"));
        // Without an id nothing runs and nothing is answered.
        const double volume = f.app->volume();
        // send() gives back an empty optional when there is no answer. The call would set the
        // volume to 0.1, so the unchanged volume afterwards shows that the tool did not run.
        QVERIFY(!f.send(Json::parse(
            R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"control_playback","arguments":{"action":"volume","value":0.1}}})")));
        QCOMPARE(f.app->volume(), volume);
        QVERIFY(!f.send(Json::parse(R"({"method":"notifications/initialized"})")));
        // A method that is missing or empty.
        QCOMPARE(dumped(*f.send(Json::parse(R"({"id":3,"method":""})"))),
                 QStringLiteral(R"({"jsonrpc":"2.0","id":3,"error":{"code":-32600,"message":"Missing method"}})"));
        QVERIFY(!f.send(Json::parse(R"({"method":5})")));
        // Unknown methods, params that are not an object, missing names and URIs.
        QCOMPARE(dumped(f.request("tools/nope")["error"]),
                 QStringLiteral(R"({"code":-32601,"message":"Method not found: tools/nope"})"));
        const QString expected3 = QStringLiteral("{\"code\":-32602,\"message\":\"Missing tool \\\"name\\\".\"}");
        // Params given as an array are treated as if they held no members, so the error is the
        // missing name and not a complaint about the type.
        QCOMPARE(dumped(f.request("tools/call", Json::array({"get_now_playing"}))["error"]), expected3);
        const QString expected4 = QStringLiteral("{\"code\":-32602,\"message\":\"Missing resource \\\"uri\\\".\"}");
        QCOMPARE(dumped(f.request("resources/read", Json{{"uri", ""}})["error"]), expected4);
        // The "jsonrpc" member is not checked.
        QCOMPARE(dumped(*f.send(Json::parse(R"({"id":"x","method":"ping"})"))),
                 QStringLiteral(R"({"jsonrpc":"2.0","id":"x","result":{}})"));
    }

    // The two supported versions are echoed. A version that is unknown, not a string or absent
    // gets 2025-03-26 instead of an error.
    void initializeChoosesTheProtocolVersion_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("version");
        QTest::newRow("older") << R"({"protocolVersion":"2024-11-05"})"
                               << "2024-11-05";
        QTest::newRow("latest") << R"({"protocolVersion":"2025-03-26"})"
                                << "2025-03-26";
        QTest::newRow("unknown") << R"({"protocolVersion":"2099-01-01"})"
                                 << "2025-03-26";
        QTest::newRow("number") << R"({"protocolVersion":20241105})"
                                << "2025-03-26";
        QTest::newRow("none") << R"({})"
                              << "2025-03-26";
    }
    void initializeChoosesTheProtocolVersion()
    {
        QFETCH(QString, params);
        QFETCH(QString, version);
        McpFixture f;
        const Json result = f.request("initialize", Json::parse(params.toStdString()))["result"];
        QCOMPARE(QString::fromStdString(result["protocolVersion"].get<std::string>()), version);
        QCOMPARE(dumped(result["capabilities"]), QStringLiteral(R"({"tools":{"listChanged":true},"resources":{}})"));
        QCOMPARE(dumped(result["serverInfo"]), QStringLiteral(R"({"name":"melvanto","version":"3.0.0"})"));
        QVERIFY(QString::fromStdString(result["instructions"].get<std::string>())
                    .contains(QStringLiteral("lazy-loading mode")));
        // Collects the keys in iteration order, so the comparison checks their order as well as
        // their presence.
        QStringList keys;
        for (auto it = result.begin(); it != result.end(); ++it) keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{"protocolVersion", "capabilities", "serverInfo", "instructions"}));
    }

    // Follows one session through several discoveries. The steps build on each other: what an
    // earlier call unlocked stays listed for the later checks.
    void lazyListingGrowsWithDiscovery()
    {
        McpFixture f(fixtureTools());
        // The stream is attached before the first discovery, so that the notification it causes
        // has somewhere to go.
        auto stream = std::make_shared<MemoryStream>();
        f.session->attachSse(stream);
        QCOMPARE(f.listedNames(), kCoreAndMeta);

        // The padding and the capital letter check that the category is trimmed and matched
        // without regard to case.
        const auto first = f.tool(QStringLiteral("mlv_discover_tools"), Json{{"category", " Lyrics "}});
        QVERIFY(!first.isError);
        QCOMPARE(first.value["matchedCount"].get<int>(), 2);
        QCOMPARE(first.value["unlockedInSession"].get<bool>(), true);
        // The counts cover the available lazy tools and not just the two matches. There is no
        // "discovery" entry, because get_moon, its one tool, needs an operation no source offers.
        QCOMPARE(dumped(first.value["categories"]), QStringLiteral(R"({"lyrics":2,"playlist":2,"sources":3})"));
        QCOMPARE(QString::fromStdString(first.value["tools"][0]["category"].get<std::string>()),
                 QStringLiteral("lyrics"));
        QVERIFY(first.value["tools"][0].contains("inputSchema"));
        QCOMPARE(f.listedNames(), (kCoreAndMeta + QStringList{"get_lyrics", "get_karaoke"}));
        // The frame is written from the event loop after the tool has answered, so the test polls
        // for it instead of comparing at once.
        QTRY_COMPARE(stream->frames, QList<QByteArray>{McpSession::listChangedFrame()});

        // The same discovery again unlocks nothing and sends nothing.
        const auto second = f.tool(QStringLiteral("mlv_discover_tools"), Json{{"category", "lyrics"}});
        QVERIFY(!second.value.contains("unlockedInSession"));
        // Gives a wrongly sent second frame time to arrive; checking the count straight away would
        // pass even if one were on its way.
        QTest::qWait(20);
        QCOMPARE(stream->frames.size(), 1);

        // A query unlocks the matching names only, not their category.
        const auto byName =
            f.tool(QStringLiteral("mlv_discover_tools"), Json{{"query", "get_playlist"}, {"includeSchema", "false"}});
        // "includeSchema" was sent as the text "false" and still counts as a flag, so the entry
        // has no inputSchema.
        QCOMPARE(dumped(byName.value["tools"]),
                 QStringLiteral(
                     R"([{"name":"get_playlist","category":"playlist","description":"Fixture tool get_playlist"}])"));
        QVERIFY(f.session->unlockedNames.contains(QStringLiteral("get_playlist")));
        QVERIFY(!f.session->unlockedCategories.contains(QStringLiteral("playlist")));
        // create_playlist shares its category with get_playlist and would be listed if the whole
        // category had been unlocked.
        QVERIFY(!f.listedNames().contains(QStringLiteral("create_playlist")));

        // Without enable nothing is unlocked.
        const auto look =
            f.tool(QStringLiteral("mlv_discover_tools"), Json{{"category", "sources"}, {"enable", false}});
        QCOMPARE(look.value["matchedCount"].get<int>(), 3);
        QVERIFY(!look.value.contains("unlockedInSession"));
        QVERIFY(!f.listedNames().contains(QStringLiteral("list_sources")));
        // A tool that is not listed can still be called by name.
        QCOMPARE(dumped(f.tool(QStringLiteral("list_sources")).value), QStringLiteral(R"({"ok":true})"));
    }

    // With lazy loading off there is nothing to unlock: discovery still answers when called by
    // name, but it leaves the session's unlocked sets alone.
    void fullExposureListsEverythingAvailableButTheMetaTools()
    {
        McpFixture f(fixtureTools());
        // The first argument is lazy loading, the second read-only mode.
        f.configure(false, false);
        const QStringList names = f.listedNames();
        QVERIFY(!names.contains(QStringLiteral("mlv_discover_tools")));
        QVERIFY(names.contains(QStringLiteral("get_karaoke")));
        QVERIFY(!names.contains(QStringLiteral("get_moon")));  // no source offers "moon"
        const auto discovered = f.tool(QStringLiteral("mlv_discover_tools"), Json{{"category", "lyrics"}});
        QCOMPARE(discovered.value["lazyLoading"].get<bool>(), false);
        QVERIFY(!discovered.value.contains("unlockedInSession"));
        QVERIFY(f.session->unlockedCategories.isEmpty());
        // Of the eight lazy tools in the fixture, get_moon is unavailable, which leaves 7; with
        // the 5 core tools that makes 12.
        QCOMPARE(f.server->toolCounts(), (McpToolCounts{5, 7, 12}));
    }

    // Read-only mode has to hold on each route to a tool: the listing, a direct call, discovery
    // and a call through mlv_call_tool.
    void readOnlyModeRefusesToolsThatChangeData()
    {
        McpFixture f(fixtureTools());
        f.configure(false, true);
        QVERIFY(!f.listedNames().contains(QStringLiteral("create_playlist")));
        const auto refused = f.tool(QStringLiteral("create_playlist"));
        QVERIFY(refused.isError);
        const QString expected5 = QStringLiteral(
            "{\"error\":\"Tool \\\"create_playlist\\\" is disabled because MCP read-only mode is enabled.\"}");
        QCOMPARE(dumped(refused.value), expected5);
        const auto discovered = f.tool(QStringLiteral("mlv_discover_tools"), Json{{"category", "playlist"}});
        // The playlist category holds two tools, but create_playlist is hidden from discovery, so
        // get_playlist is the single match.
        QCOMPARE(discovered.value["matchedCount"].get<int>(), 1);
        // One lazy tool fewer than in full exposure: 5 + 6 = 11.
        QCOMPARE(f.server->toolCounts(), (McpToolCounts{5, 6, 11}));
        // The meta tool answers with a general text that covers both read-only mode and missing
        // source support, unlike the direct call above, which names read-only mode as the cause.
        const auto viaMeta = f.tool(QStringLiteral("mlv_call_tool"), Json{{"name", "create_playlist"}});
        const QString expected6 = QStringLiteral(
            "{\"error\":\"Tool \\\"create_playlist\\\" is currently unavailable (disabled by read-only mode or "
            "unsupported by loaded sources).\"}");
        QCOMPARE(dumped(viaMeta.value), expected6);
    }

    // These failures come back as tool results marked as errors, not as JSON-RPC errors, so the
    // caller can read the text as the tool's output.
    void toolFailuresBecomeErrorResults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown tool")
            << "nope"
            << "{}"
            << R"({"error":"Unknown tool: nope","hint":"Use mlv_discover_tools to see available tools."})";
        QTest::newRow("no source offers the operation")
            << "get_moon"
            << "{}"
            << "{\"error\":\"Tool \\\"get_moon\\\" is not supported by any currently loaded music source.\"}";
        // With no message to show, the name of the error's kind fills both "error" and "code".
        QTest::newRow("source error without message") << "fail_unsupported"
                                                      << "{}"
                                                      << R"({"error":"unsupported","code":"unsupported"})";
        QTest::newRow("any other failure") << "fail_plainly"
                                           << "{}"
                                           << R"({"error":"boom"})";
        QTest::newRow("recursive call tool") << "mlv_call_tool"
                                             << R"({"name":"mlv_call_tool"})"
                                             << R"({"error":"Cannot recursively invoke mlv_call_tool."})";
        // The name is trimmed before it is checked, so blanks alone count as missing.
        QTest::newRow("call tool without name") << "mlv_call_tool"
                                                << R"({"name":"  "})"
                                                << R"({"error":"name is required."})";
        QTest::newRow("call tool with unknown name")
            << "mlv_call_tool"
            << R"({"name":"zzz"})"
            << "{\"error\":\"Unknown tool \\\"zzz\\\". Call mlv_discover_tools first.\"}";
        QTest::newRow("argument error of a core tool") << "control_playback"
                                                       << R"({"action":"dance"})"
                                                       << "{\"error\":\"Unsupported playback action: \\\"dance\\\"\"}";
    }
    void toolFailuresBecomeErrorResults()
    {
        QFETCH(QString, name);
        QFETCH(QString, arguments);
        QFETCH(QString, expected);
        McpFixture f(fixtureTools());
        const auto answer = f.tool(name, Json::parse(arguments.toStdString()));
        QVERIFY(answer.isError);
        QCOMPARE(dumped(answer.value), expected);
    }

    // The inner result must be wrapped in "content" a single time, even though it passes through
    // mlv_call_tool. The inner "arguments" is the number 5, not an object, and that does not stop
    // the call.
    void callToolRunsTheInnerToolOnce()
    {
        McpFixture f(fixtureTools());
        const Json answer = f.request(
            "tools/call", Json{{"name", "mlv_call_tool"}, {"arguments", {{"name", "get_lyrics"}, {"arguments", 5}}}});
        const QString expected7 =
            QStringLiteral("{\"content\":[{\"type\":\"text\",\"text\":\"{\\\"done\\\":true}\"}]}");
        QCOMPARE(dumped(answer["result"]), expected7);
    }

    // Covers the ways a source is picked: a blank id falls back to the active source or to the
    // first one that offers the operation, while a given id is binding and fails if that source is
    // unknown or cannot do it.
    void resolveSourceExplainsWhatIsMissing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("expected");  // the source's id, or the failure text
        QTest::newRow("blank id: active source") << "   "
                                                 << ""
                                                 << "local";
        QTest::newRow("given id") << " other "
                                  << "search"
                                  << "other";
        // "local" was added first but lacks comments, so the search moves on to "other".
        QTest::newRow("blank id: first that can") << ""
                                                  << "comments"
                                                  << "other";
        QTest::newRow("blank id: none can") << ""
                                            << "moon"
                                            << "SourceError(unsupported): No loaded music source supports moon.";
        QTest::newRow("unknown id") << "ghost"
                                    << ""
                                    << "Invalid argument(s): Music source \"ghost\" not found.";
        QTest::newRow("cannot") << "local"
                                << "comments"
                                << "SourceError(unsupported): Source \"Local Music\" does not support comments.";
        QTest::newRow("plug-in cannot") << "other"
                                        << "moon"
                                        << "SourceError(unsupported): Source \"other music\" does not support moon.";
    }
    void resolveSourceExplainsWhatIsMissing()
    {
        QFETCH(QString, id);
        QFETCH(QString, op);
        QFETCH(QString, expected);
        TempHome home;
        AppState app;
        // The order matters: "local" comes first and is the active source that the blank id row
        // expects. "other" is given the operations of allSourceOps(), which do not include "moon".
        internals(app).sources.add(std::make_shared<FakeSource>(QStringLiteral("local")));
        internals(app).sources.add(std::make_shared<FakeSource>(QStringLiteral("other"), allSourceOps()));
        QString got;
        try {
            // An empty operation in the row stands for no operation at all, so it is passed as
            // nullopt.
            got = mcp::tools_core::resolveSource(app, id, op.isEmpty() ? std::nullopt : std::optional(op))->id();
        } catch (const std::exception& e) {
            // A failure is turned into text and compared in the same column as a source id, so one
            // comparison serves both outcomes.
            got = errorText(e);
        }
        QCOMPARE(got, expected);
        app.dispose();
    }

    // With no source loaded the failure is an ArgumentError, not the unsupported SourceError
    // raised when sources exist but none can do the operation.
    void noSourceAtAllIsAnArgumentError()
    {
        TempHome home;
        AppState app;
        QVERIFY_THROWS_EXCEPTION(ArgumentError, mcp::tools_core::resolveSource(app, QString()));
        app.dispose();
    }

    // One client that stops reading must not hold back the others in its session: it is dropped
    // after the write timeout, and the rest receive their frames in order.
    void aStreamThatNeverDrainsIsDetached()
    {
        // The second argument is how long a write may take to drain; 50 ms keeps the test short.
        auto session = std::make_shared<McpSession>(McpSession::newId(), 50ms);
        auto stuck = std::make_shared<MemoryStream>();
        auto healthy = std::make_shared<MemoryStream>();
        stuck->stuck = true;
        // The returned handle completes once the stream is detached, which is what the test waits
        // for below.
        const auto stuckDetached = session->attachSse(stuck);
        session->attachSse(healthy);
        QCOMPARE(session->streamCount(), 2);

        // Two frames in a row: the stuck stream takes the first and never finishes it, so the
        // second has to wait in its queue.
        session->broadcast(McpSession::kPingFrame);
        session->notify();
        QTRY_VERIFY(stuckDetached->isDone());
        QCOMPARE(session->streamCount(), 1);
        QCOMPARE(healthy->frames, (QList<QByteArray>{McpSession::kPingFrame, McpSession::listChangedFrame()}));
        QCOMPARE(stuck->frames, QList<QByteArray>{McpSession::kPingFrame});  // the queued frame was dropped

        session->broadcast(McpSession::kPingFrame);
        // Two frames from before plus this ping make three, while the detached stream stays at
        // one.
        QTRY_COMPARE(healthy->frames.size(), 3);
        QCOMPARE(stuck->frames.size(), 1);
        QCOMPARE(
            McpSession::listChangedFrame(),
            QByteArray(
                "event: message\ndata: {\"jsonrpc\":\"2.0\",\"method\":\"notifications/tools/list_changed\"}\n\n"));

        // Closing is asynchronous, so the task is waited for before the streams are checked. It
        // closes the stream that is still attached and leaves none in the session.
        waitTask(session->close());
        QVERIFY(healthy->closed);
        QCOMPARE(session->streamCount(), 0);
    }

    // The prefix is followed by 32 lower-case hex digits, which is 128 bits. Two ids in a row must
    // differ.
    void sessionIdsAreRandomHex()
    {
        const QString a = McpSession::newId();
        QVERIFY(QRegularExpression(QStringLiteral("^mlv_[0-9a-f]{32}$")).match(a).hasMatch());
        QVERIFY(a != McpSession::newId());
    }
};

// Supplies a main() with a QCoreApplication and no GUI, enough for the event loop the waits rely
// on. The .moc include has to follow because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestMcpProtocol)
#include "tst_protocol.moc"

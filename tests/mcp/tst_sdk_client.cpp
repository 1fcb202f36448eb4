#include <QDir>
#include <QTest>

#include "l10n/l10n.h"
#include "mcp/core_tools.h"
#include "mcp/resources.h"
#include "mcp/tools_source.h"
#include "node_client.h"
#include "support/json_text.h"
#include "support/mcp_fixture.h"
#include "support/task_wait.h"
#include "support/test_files.h"

// The official MCP TypeScript SDK client against a server on 127.0.0.1.

namespace {

QStringList names(const Json& list)
{
    QStringList out;
    for (const Json& name : list) out << QString::fromStdString(name.get<std::string>());
    return out;
}

const QStringList kCoreAndMeta{"get_now_playing", "control_playback",   "search_music", "play_tracks",
                               "manage_queue",    "mlv_discover_tools", "mlv_call_tool"};

}  // namespace

class TestMcpSdkClient : public QObject {
    Q_OBJECT

    QString node_;

private slots:
    void initTestCase()
    {
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        QString skip;
        QString failure;
        node_ = nodeForSdkClient(skip, failure);
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void officialClientRunsASession()
    {
        McpServerOptions options;
        options.tools = mcp::buildCoreTools();
        options.tools << lazyTool("get_lyrics", "lyrics", QStringLiteral("lyrics"))
                      << lazyTool("get_playlist", "playlist", QStringLiteral("playlist"));
        McpFixture f(options);
        McpConfig config;
        config.enabled = true;
        config.port = freeLoopbackPort();
        config.requireAuth = true;
        config.token = McpConfig::generateToken();
        waitTask(f.server->applyConfig(config));
        QVERIFY2(f.server->listening(), qPrintable(f.server->lastError()));

        NodeClient client(node_, {config.endpointUrl(), config.token});
        QString problem;

        const auto connected = client.waitFor(QStringLiteral("connected"), problem);
        QVERIFY2(connected, qPrintable(problem));
        const QString id = QString::fromStdString((*connected)["sessionId"].get<std::string>());
        QVERIFY(id.startsWith(QStringLiteral("mlv_")));
        QCOMPARE(f.server->sessionCount(), 1);
        QCOMPARE((*connected)["protocolVersion"].get<std::string>(), std::string("2025-03-26"));
        QCOMPARE((*connected)["server"]["name"].get<std::string>(), std::string("melvanto"));
        QVERIFY((*connected)["listChanged"].get<bool>());
        // The client opens its event stream on its own; the notification
        // below can only reach it once the stream is attached.
        QTRY_COMPARE_WITH_TIMEOUT(f.server->session(id)->streamCount(), 1, 10000);
        client.process.write("go\n");

        const auto tools = client.waitFor(QStringLiteral("tools"), problem);
        QVERIFY2(tools, qPrintable(problem));
        QCOMPARE(names((*tools)["names"]), kCoreAndMeta);

        const auto changed = client.waitFor(QStringLiteral("listChanged"), problem);
        QVERIFY2(changed, qPrintable(problem));
        QCOMPARE(names((*changed)["names"]), kCoreAndMeta + QStringList{"get_lyrics"});
        const Json discovered = Json::parse((*changed)["discovered"][0]["text"].get<std::string>());
        QCOMPARE(discovered["unlockedInSession"].get<bool>(), true);

        const auto resource = client.waitFor(QStringLiteral("resource"), problem);
        QVERIFY2(resource, qPrintable(problem));
        QCOMPARE(names((*resource)["uris"]), (QStringList{"mlv://now-playing", "mlv://queue", "mlv://sources"}));
        QCOMPARE(dumped((*resource)["contents"]),
                 dumped(mcp::readMcpResource(QStringLiteral("mlv://sources"), *f.app)["contents"]));

        const auto called = client.waitFor(QStringLiteral("tool"), problem);
        QVERIFY2(called, qPrintable(problem));
        const Json& result = (*called)["result"];
        QVERIFY(!result.value("isError", false));
        QCOMPARE(result["content"][0]["type"].get<std::string>(), std::string("text"));
        QCOMPARE(dumped(Json::parse(result["content"][0]["text"].get<std::string>())),
                 dumped(f.tool(QStringLiteral("get_now_playing")).value));

        const auto terminated = client.waitFor(QStringLiteral("terminated"), problem);
        QVERIFY2(terminated, qPrintable(problem));
        QVERIFY((*terminated)["sessionId"].is_null());
        QVERIFY(!f.server->session(id));
        QCOMPARE(f.server->sessionCount(), 0);

        QVERIFY2(client.waitFor(QStringLiteral("done"), problem), qPrintable(problem));
        QTRY_COMPARE_WITH_TIMEOUT(client.process.state(), QProcess::NotRunning, 10000);
        QCOMPARE(client.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.process.exitCode(), 0);
    }

    void officialClientCallsEveryTool()
    {
        McpFixture f;  // the program's own tools
        f.local->answers["search"] = Json{{"tracks", Json::array({Json{{"id", "t1"}, {"name", "Rain"}}})}};
        f.local->answers["station"] = Json{{"tracks", Json::array({Json{{"id", "s1"}, {"name", "Wave"}}})}};
        f.local->answers["createPlaylist"] = Json{{"id", "p2"}, {"name", "New"}};
        f.local->answers["postComment"] = Json{{"id", "c9"}};
        McpConfig config;
        config.enabled = true;
        config.port = freeLoopbackPort();
        config.lazyLoading = false;
        config.requireAuth = true;
        config.token = McpConfig::generateToken();
        waitTask(f.server->applyConfig(config));
        QVERIFY2(f.server->listening(), qPrintable(f.server->lastError()));

        // One call of every tool, in the order of the list.
        const std::vector<std::pair<const char*, Json>> calls{
            {"get_now_playing", Json::object()},
            {"control_playback", Json{{"action", "pause"}}},
            {"search_music", Json{{"query", "rain"}}},
            {"play_tracks", Json{{"id", "t1"}, {"title", "Rain"}}},
            {"manage_queue", Json{{"action", "list"}}},
            {"get_lyrics", Json{{"id", "t1"}}},
            {"list_playlists", Json::object()},
            {"get_playlist", Json{{"id", "p1"}}},
            {"create_playlist", Json{{"name", "New"}}},
            {"add_to_playlist", Json{{"playlistId", "p2"}, {"trackIds", Json::array({"t1"})}}},
            {"remove_from_playlist", Json{{"playlistId", "p2"}, {"trackIds", Json::array({"t1"})}}},
            {"delete_playlist", Json{{"playlistId", "p2"}}},
            {"get_liked_tracks", Json::object()},
            {"like_track", Json{{"id", "t1"}}},
            {"get_saved_albums", Json::object()},
            {"get_recent_played", Json::object()},
            {"get_source_library", Json{{"kind", "albums"}}},
            {"get_album", Json{{"id", "al1"}}},
            {"get_artist", Json{{"id", "ar1"}}},
            {"get_similar_tracks", Json{{"id", "t1"}}},
            {"get_home", Json::object()},
            {"get_hot_searches", Json::object()},
            {"start_station", Json{{"id", "fm1"}, {"name", "Radio"}}},
            {"dislike_track", Json{{"id", "t7"}}},
            {"get_comments", Json{{"id", "t1"}}},
            {"post_comment", Json{{"id", "t1"}, {"text", "Nice"}}},
            {"like_comment", Json{{"id", "t1"}, {"commentId", "c9"}}},
            {"list_sources", Json::object()},
            {"switch_source", Json{{"source", "local"}}},
            {"rescan_local_library", Json::object()},
            {"navigate_to", Json{{"tab", "search"}, {"nowPlaying", true}, {"npTab", "queue"}}},
        };
        Json list = Json::array();
        QStringList called;
        for (const auto& [name, arguments] : calls) {
            list.push_back(Json{{"name", name}, {"arguments", arguments}});
            called << QString::fromLatin1(name);
        }
        QStringList available;
        for (const McpTool& tool : mcp::buildCoreTools() + mcp::tools_source::buildLazyTools())
            if (!tool.meta) available << tool.name;
        QCOMPARE(called, available);
        const QString callsFile = f.home.path() + QStringLiteral("/calls.json");
        writeBytes(callsFile, QByteArray::fromStdString(json::dump(list)));

        NodeClient client(node_, {config.endpointUrl(), config.token, callsFile});
        QString problem;
        const auto tools = client.waitFor(QStringLiteral("tools"), problem);
        QVERIFY2(tools, qPrintable(problem));
        QCOMPARE(names((*tools)["names"]), available);
        QVERIFY2(client.waitFor(QStringLiteral("done"), problem), qPrintable(problem));

        QMap<QString, Json> results;
        for (const Json& line : client.lines) {
            if (line.value("step", "") != "called") continue;
            const QString name = QString::fromStdString(line["name"].get<std::string>());
            const Json& result = line["result"];
            QVERIFY2(!result.value("isError", false), qPrintable(name + u' ' + dumped(result)));
            QCOMPARE(result["content"][0]["type"].get<std::string>(), std::string("text"));
            results.insert(name, Json::parse(result["content"][0]["text"].get<std::string>()));
        }
        QCOMPARE(results.size(), available.size());
        QCOMPARE(dumped(results[QStringLiteral("start_station")]["queueLength"]), QStringLiteral("1"));
        QCOMPARE(dumped(results[QStringLiteral("post_comment")]),
                 QStringLiteral(R"({"ok":true,"source":"local","id":"t1","commentId":"c9"})"));
        QCOMPARE(dumped(results[QStringLiteral("navigate_to")]),
                 QStringLiteral(R"({"ok":true,"path":"/search","nowPlaying":true,"npTab":"queue"})"));
        QCOMPARE(f.app->path(), QStringLiteral("/search"));
        QTRY_COMPARE_WITH_TIMEOUT(client.process.state(), QProcess::NotRunning, 10000);
        QCOMPARE(client.process.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMcpSdkClient)
#include "tst_sdk_client.moc"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <mutex>

#include "core/step_probe.h"
#include "l10n/l10n.h"
#include "mcp/core_tools.h"
#include "mcp/tools_source.h"
#include "support/app_state_test_access.h"
#include "support/json_text.h"
#include "support/mcp_fixture.h"
#include "support/task_wait.h"

namespace {

Json trackJson(const QString& id, const QString& source = {})
{
    Json t = Json::object();
    t["id"] = json::toStd(id);
    t["name"] = json::toStd(id.toUpper());
    if (!source.isEmpty()) t["source"] = json::toStd(source);
    t["artists"] = Json::array({Json{{"id", "ar"}, {"name", "Singer"}}});
    t["duration"] = 61000;
    return t;
}

Json tracksJson(int count, const QString& prefix = QStringLiteral("t"))
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(trackJson(prefix + QString::number(i)));
    return list;
}

Json namedList(int count, const QString& prefix)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const QString id = prefix + QString::number(i);
        list.push_back(Json{{"id", json::toStd(id)}, {"name", json::toStd(id.toUpper())}});
    }
    return list;
}

QStringList ids(const Json& list)
{
    QStringList out;
    for (const Json& entry : list) out.append(QString::fromStdString(entry["id"].get<std::string>()));
    return out;
}

QStringList coreNames()
{
    QStringList names;
    for (const McpTool& tool : mcp::buildCoreTools())
        if (!tool.meta) names.append(tool.name);
    return names;
}

// A fixture whose "plug" source stands in for a plug-in: it offers every
// operation and is asked through its raw call where a plug-in would be.
struct PlugFixture : McpFixture {
    PlugFixture()
    {
        plug = std::make_shared<FakePluginSource>(QStringLiteral("plug"), allSourceOps());
        internals(*app).sources.add(plug);
    }
    // Makes a track of `source` the current queue item.
    void playing(const QString& id, const QString& source)
    {
        internals(*app).queue = {data::Track::of(Track::fromJson(trackJson(id, source)))};
        internals(*app).index = 0;
    }
    std::shared_ptr<FakePluginSource> plug;
};

}  // namespace

class TestMcpSourceTools : public QObject {
    Q_OBJECT

private slots:
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    // ---- The tool list ----------------------------------------------------------------

    void lazyToolsKeepTheirRecords()
    {
        // name, category, required operation, readOnly, destructive, idempotent, mutates
        struct Row {
            const char* name;
            const char* category;
            const char* op;
            bool readOnly, destructive, idempotent, mutates;
        };
        const std::vector<Row> table{
            {"get_lyrics", "lyrics", "lyrics", true, false, true, false},
            {"list_playlists", "playlist", "playlists", true, false, true, false},
            {"get_playlist", "playlist", "playlist", true, false, true, false},
            {"create_playlist", "playlist", "createPlaylist", false, false, false, true},
            {"add_to_playlist", "playlist", "addToPlaylist", false, false, false, true},
            {"remove_from_playlist", "playlist", "removeFromPlaylist", false, true, false, true},
            {"delete_playlist", "playlist", "deletePlaylist", false, true, false, true},
            {"get_liked_tracks", "library", "liked", true, false, true, false},
            {"like_track", "library", "like", false, false, true, true},
            {"get_saved_albums", "library", "savedAlbums", true, false, true, false},
            {"get_recent_played", "library", "recent", true, false, true, false},
            {"get_source_library", "library", "library", true, false, true, false},
            {"get_album", "discovery", "album", true, false, true, false},
            {"get_artist", "discovery", "artist", true, false, true, false},
            {"get_similar_tracks", "discovery", "similar", true, false, true, false},
            {"get_home", "discovery", "home", true, false, true, false},
            {"get_hot_searches", "discovery", "hotSearches", true, false, true, false},
            {"start_station", "radio", "station", false, false, false, false},
            {"dislike_track", "radio", "dislike", false, false, false, true},
            {"get_comments", "comments", "comments", true, false, true, false},
            {"post_comment", "comments", "postComment", false, true, false, true},
            {"like_comment", "comments", "likeComment", false, false, true, true},
            {"list_sources", "sources", "", true, false, true, false},
            {"switch_source", "sources", "", false, false, true, false},
            {"rescan_local_library", "sources", "", false, false, true, false},
            {"navigate_to", "navigation", "", false, false, true, false},
        };
        const QList<McpTool> tools = mcp::tools_source::buildLazyTools();
        QCOMPARE(tools.size(), qsizetype(table.size()));
        for (size_t i = 0; i < table.size(); ++i) {
            const Row& row = table[i];
            const McpTool& tool = tools.at(qsizetype(i));
            QCOMPARE(tool.name, QString::fromLatin1(row.name));
            QCOMPARE(tool.category, QString::fromLatin1(row.category));
            QCOMPARE(tool.requiredOp.value_or(QString()), QString::fromLatin1(row.op));
            QCOMPARE(tool.readOnlyHint, row.readOnly);
            QCOMPARE(tool.destructiveHint, row.destructive);
            QCOMPARE(tool.idempotentHint, row.idempotent);
            QCOMPARE(tool.mutatesData, row.mutates);
            QVERIFY(!tool.core && !tool.meta);
            QCOMPARE(jsonString(tool.inputSchema["type"]), QStringLiteral("object"));
            QVERIFY(!tool.inputSchema["additionalProperties"].get<bool>());
        }
    }

    void fullModeListsEveryAvailableToolInOrder()
    {
        McpFixture f;
        f.configure(false, false);
        QStringList expected = coreNames();
        for (const McpTool& tool : mcp::tools_source::buildLazyTools()) expected.append(tool.name);
        QCOMPARE(f.listedNames(), expected);

        // Read-only mode drops the eight that change data.
        f.configure(false, true);
        const QStringList readOnly = f.listedNames();
        for (const char* name : {"create_playlist", "add_to_playlist", "remove_from_playlist", "delete_playlist",
                                 "like_track", "dislike_track", "post_comment", "like_comment"})
            QVERIFY2(!readOnly.contains(QLatin1String(name)), name);
        QCOMPARE(readOnly.size(), expected.size() - 8);
        const auto refused = f.tool(QStringLiteral("delete_playlist"), Json{{"playlistId", "p1"}});
        QVERIFY(refused.isError);
        QVERIFY(f.local->calls.isEmpty());

        // Tools whose operation no source offers are not listed.
        auto lean = std::make_shared<FakeSource>(QStringLiteral("lean"), QSet<QString>{"home", "lyrics", "search"});
        McpFixture g;
        waitTask(internals(*g.app).sources.remove(QStringLiteral("local")));
        internals(*g.app).sources.add(lean);
        g.configure(false, false);
        // Those that need no operation are always listed.
        QCOMPARE(g.listedNames(), (coreNames() + QStringList{"get_lyrics", "get_home", "list_sources", "switch_source",
                                                             "rescan_local_library", "navigate_to"}));
    }

    void discoveringPlaylistsUnlocksTheirTools()
    {
        McpFixture f;
        f.configure(true, false);
        const QStringList before = f.listedNames();
        QVERIFY(!before.contains(QStringLiteral("list_playlists")));

        const auto found = f.tool(QStringLiteral("mlv_discover_tools"), Json{{"category", "playlist"}});
        QVERIFY(!found.isError);
        QCOMPARE(found.value["matchedCount"].get<int>(), 6);
        QCOMPARE(found.value["categories"]["library"].get<int>(), 5);
        QCOMPARE(found.value["categories"]["discovery"].get<int>(), 5);
        const Json& addSchema = found.value["tools"][4]["inputSchema"];
        QCOMPARE(
            dumped(addSchema),
            QStringLiteral(R"({"type":"object","properties":{"source":{"type":"string"},)"
                           R"("playlistId":{"type":"string"},"trackIds":{"type":"array","items":{"type":"string"}}},)"
                           R"("required":["playlistId","trackIds"],"additionalProperties":false})"));

        QCOMPARE(f.listedNames(), (before + QStringList{"list_playlists", "get_playlist", "create_playlist",
                                                        "add_to_playlist", "remove_from_playlist", "delete_playlist"}));
        f.local->answers["playlists"] = Json::array({Json{{"id", "p1"}, {"name", "Mine"}}});
        QVERIFY(!f.tool(QStringLiteral("list_playlists")).isError);
    }

    // ---- Shared argument rules ------------------------------------------------------

    void trackIdListsAreTextsTrimmed_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("mixed") << R"({"trackIds":[" a ",7,"",null,"\tb\n",1.5,true]})"
                               << QStringList{"a", "7", "null", "b", "1.5", "true"};
        QTest::newRow("a text, not a list") << R"({"trackIds":"a,b"})" << QStringList{};
        QTest::newRow("missing") << R"({})" << QStringList{};
        QTest::newRow("only blanks") << R"({"trackIds":[""," "]})" << QStringList{};
    }
    void trackIdListsAreTextsTrimmed()
    {
        QFETCH(QString, arguments);
        QFETCH(QStringList, expected);
        QCOMPARE(mcp::tools_source::_strList(parsedJson(arguments)), expected);
    }

    void flagsAreOnlyJsonBooleans_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("expected");  // -1: none
        QTest::newRow("true") << R"({"liked":true})" << 1;
        QTest::newRow("false") << R"({"liked":false})" << 0;
        QTest::newRow("text") << R"({"liked":"false"})" << -1;
        QTest::newRow("number") << R"({"liked":0})" << -1;
        QTest::newRow("missing") << R"({})" << -1;
    }
    void flagsAreOnlyJsonBooleans()
    {
        QFETCH(QString, arguments);
        QFETCH(int, expected);
        const auto value = mcp::tools_source::_bool(parsedJson(arguments), "liked");
        QCOMPARE(value ? int(*value) : -1, expected);
    }

    void trackReferencesFallBackToTheCurrentTrack()
    {
        PlugFixture f;
        const auto none = f.tool(QStringLiteral("get_lyrics"));
        QVERIFY(none.isError);
        QCOMPARE(jsonString(none.value["error"]),
                 QStringLiteral("No real track is currently playing; please pass \"source\" and \"id\"."));
        QVERIFY(f.local->calls.isEmpty() && f.plug->calls.isEmpty());

        using mcp::tools_source::_resolveTrackRef;
        using Ref = std::pair<QString, QString>;
        QCOMPARE(_resolveTrackRef(*f.app, Json{{"id", " x "}}), Ref("local", "x"));
        QCOMPARE(_resolveTrackRef(*f.app, Json{{"id", "x"}, {"source", "plug"}}), Ref("plug", "x"));
        f.playing(QStringLiteral("cur"), QStringLiteral("plug"));
        QCOMPARE(_resolveTrackRef(*f.app, Json::object()), Ref("plug", "cur"));
        // A source without an id pairs with the current track's id.
        QCOMPARE(_resolveTrackRef(*f.app, Json{{"source", "local"}}), Ref("local", "cur"));

        // Without arguments the playing plug-in track's source is asked.
        f.plug->answers["lyrics"] = Json{{"lrc", "[00:01.00]Hi"}};
        const auto lyrics = f.tool(QStringLiteral("get_lyrics"));
        QCOMPARE(dumped(lyrics.value), QStringLiteral(R"({"source":"plug","id":"cur","text":"Hi"})"));
        QCOMPARE(f.plug->calls, QStringList{"lyrics cur"});
        QVERIFY(f.local->calls.isEmpty());
    }

    // ---- Lyrics --------------------------------------------------------------------------

    void lyricsComeInThreeForms_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("expected");
        const QString plain = QStringLiteral(R"({"source":"local","id":"t1","text":"One\nUno\nTwo"})");
        QTest::newRow("default") << R"({"id":"t1"})" << plain;
        QTest::newRow("plain") << R"({"id":"t1","format":"plain"})" << plain;
        QTest::newRow("unknown") << R"({"id":"t1","format":"karaoke"})" << plain;
        QTest::newRow("upper-case LRC gives plain") << R"({"id":"t1","format":"LRC"})" << plain;
        QTest::newRow("lrc") << R"({"id":"t1","format":" lrc "})"
                             << R"({"source":"local","id":"t1",)"
                                R"("lrc":"[00:02.50]Two\n[00:01.00]One","translation":"[00:01.00]Uno"})";
        QTest::newRow("lines") << R"({"id":"t1","format":"lines"})"
                               << R"({"source":"local","id":"t1","lines":[)"
                                  R"({"startMs":1000,"text":"One","translation":"Uno"},)"
                                  R"({"startMs":2500,"text":"Two"}]})";
    }
    void lyricsComeInThreeForms()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, expected);
        McpFixture f;
        f.local->answers["lyrics"] = Json{{"lrc", "[00:02.50]Two\n[00:01.00]One"}, {"translation", "[00:01.00]Uno"}};
        const auto answer = f.tool(QStringLiteral("get_lyrics"), parsedJson(arguments));
        QVERIFY(!answer.isError);
        QCOMPARE(dumped(answer.value), expected);
        QCOMPARE(f.local->calls, QStringList{"lyrics t1"});
    }

    void untimedLyricsGiveTheRawTextInPlainForm()
    {
        McpFixture f;
        f.local->answers["lyrics"] = Json{{"lrc", "just words\nno stamps"}};
        QCOMPARE(dumped(f.tool(QStringLiteral("get_lyrics"), Json{{"id", "t1"}}).value),
                 QStringLiteral(R"({"source":"local","id":"t1","text":"just words\nno stamps"})"));
        const auto lrc = f.tool(QStringLiteral("get_lyrics"), Json{{"id", "t1"}, {"format", "lrc"}});
        QVERIFY(!lrc.value.contains("translation"));
        QCOMPARE(dumped(f.tool(QStringLiteral("get_lyrics"), Json{{"id", "t1"}, {"format", "lines"}}).value["lines"]),
                 QStringLiteral("[]"));
    }

    // Lyrics made to choke the tool: lines as long as a file may make them,
    // and thousands of stamps sharing one long line. Each line is cut as the
    // lyric view cuts it, and the building stops once the answer would pass
    // its bound.
    void hostileLyricsGiveBoundedAnswers_data()
    {
        QTest::addColumn<QByteArray>("lrc");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");  // "lines <count> of <chars>", "text <chars>", or an error text
        const QByteArray longLine = QByteArray(5000, 'a');
        const auto stampsOf = [](int count) {
            QByteArray stamps;
            for (int i = 0; i < count; ++i) stamps += QStringLiteral("[%1:%2.00]").arg(i / 60).arg(i % 60).toLatin1();
            return stamps;
        };
        const QByteArray stamps = stampsOf(2000);
        const QString tooLarge = QStringLiteral("Response too large: over 65536 bytes");
        QTest::newRow("a long line, lines") << "[00:01.00]" + longLine << "lines"
                                            << "lines 1 of 500";
        QTest::newRow("a long line, plain") << "[00:01.00]" + longLine << "plain"
                                            << "text 500";
        QTest::newRow("a few stamps sharing a long line") << stampsOf(50) + longLine << "lines"
                                                          << "lines 50 of 500";
        QTest::newRow("many stamps sharing a long line, lines") << stamps + longLine << "lines" << tooLarge;
        QTest::newRow("many stamps sharing a long line, plain") << stamps + longLine << "plain" << tooLarge;
        QTest::newRow("raw text beyond the bound") << stamps + QByteArray(70000, 'b') << "lrc" << tooLarge;
    }
    void hostileLyricsGiveBoundedAnswers()
    {
        QFETCH(QByteArray, lrc);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        McpServerOptions options;
        options.maxAnswerBytes = 64 * 1024;
        McpFixture f(options);
        f.local->answers["lyrics"] = Json{{"lrc", lrc.toStdString()}};
        static std::mutex mutex;
        static QList<QThread*> builtOn;
        builtOn.clear();
        probe::setStepHook([](const char* step) {
            if (qstrcmp(step, "get_lyrics: build") != 0) return;
            const std::lock_guard lock(mutex);
            builtOn.append(QThread::currentThread());
        });
        const auto unhook = qScopeGuard([] { probe::setStepHook(nullptr); });
        const auto answer = f.tool(QStringLiteral("get_lyrics"), Json{{"id", "t1"}, {"format", json::toStd(format)}});
        {
            // Parsed and written out beside the main loop.
            const std::lock_guard lock(mutex);
            QCOMPARE(builtOn.size(), 1);
            QVERIFY(builtOn[0] != QThread::currentThread());
        }
        if (expected.startsWith("lines ")) {
            QVERIFY(!answer.isError);
            const Json& lines = answer.value["lines"];
            QStringList sizes;
            for (const Json& line : lines) sizes.append(QString::number(jsonString(line["text"]).size()));
            sizes.removeDuplicates();
            QCOMPARE(QStringLiteral("lines %1 of %2").arg(lines.size()).arg(sizes.join(',')), expected);
            QVERIFY(jsonString(lines[0]["text"]).endsWith(QChar(0x2026)));
        } else if (expected.startsWith("text ")) {
            QVERIFY(!answer.isError);
            QCOMPARE(QStringLiteral("text %1").arg(jsonString(answer.value["text"]).size()), expected);
        } else {
            QVERIFY(answer.isError);
            QCOMPARE(jsonString(answer.value["error"]), expected);
        }
    }

    // ---- Playlists ----------------------------------------------------------------------

    void playlistListsShowOptionalKeysOnlyWhenSet()
    {
        McpFixture f;
        f.local->answers["playlists"] =
            Json::array({Json{{"id", "p1"}, {"name", "Mine"}, {"owner", "Ann"}, {"trackCount", 4}, {"mine", true}},
                         Json{{"id", "p2"}, {"name", "Liked"}, {"fixed", true}}});
        QCOMPARE(dumped(f.tool(QStringLiteral("list_playlists")).value),
                 QStringLiteral(R"({"source":"local","playlists":[)"
                                R"({"id":"p1","name":"Mine","owner":"Ann","trackCount":4,"mine":true,"fixed":false},)"
                                R"({"id":"p2","name":"Liked","mine":false,"fixed":true}]})"));
    }

    void playlistTracksAreCappedByTheLimit_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("returned");
        QTest::newRow("default") << R"({"id":"p1"})" << 50;
        QTest::newRow("zero") << R"({"id":"p1","limit":0})" << 1;
        QTest::newRow("numeric text") << R"({"id":"p1","limit":"500"})" << 200;
        QTest::newRow("negative") << R"({"id":"p1","limit":-3})" << 1;
        QTest::newRow("not a number") << R"({"id":"p1","limit":"many"})" << 50;
    }
    void playlistTracksAreCappedByTheLimit()
    {
        QFETCH(QString, arguments);
        QFETCH(int, returned);
        McpFixture f;
        f.local->answers["playlist"] =
            Json{{"id", "p1"}, {"name", "Long"}, {"trackCount", 999}, {"tracks", tracksJson(250)}};
        const auto answer = f.tool(QStringLiteral("get_playlist"), parsedJson(arguments));
        QCOMPARE(answer.value["tracks"].size(), size_t(returned));
        QCOMPARE(answer.value["trackCount"].get<int>(), 250);  // every track of the answer
        QCOMPARE(jsonString(answer.value["tracks"][0]["source"]), QStringLiteral("local"));
    }

    void playlistDetailsAndTheirCount()
    {
        McpFixture f;
        f.local->answers["playlist"] = Json{{"id", "p9"}, {"name", "Empty"}, {"description", "d"}, {"trackCount", 7}};
        QCOMPARE(dumped(f.tool(QStringLiteral("get_playlist"), Json{{"id", " p1 "}}).value),
                 QStringLiteral(
                     R"({"source":"local","id":"p9","name":"Empty","description":"d","trackCount":7,"tracks":[]})"));
        QCOMPARE(f.local->calls, QStringList{"playlist p1"});

        const auto missing = f.tool(QStringLiteral("get_playlist"), Json{{"id", "  "}});
        QVERIFY(missing.isError);
        QCOMPARE(jsonString(missing.value["error"]), QStringLiteral("id is required."));
        QCOMPARE(f.local->calls.size(), 1);
    }

    void playlistEditsReachTheSource()
    {
        PlugFixture f;
        // A typed source is asked through its operations.
        f.local->answers["createPlaylist"] = Json{{"id", "n1"}, {"name", "Road trip"}};
        QCOMPARE(dumped(f.tool(QStringLiteral("create_playlist"), Json{{"name", " Road trip "}}).value),
                 QStringLiteral(R"({"source":"local","id":"n1","name":"Road trip"})"));
        QCOMPARE(dumped(f.tool(QStringLiteral("add_to_playlist"),
                               Json{{"playlistId", "p1"}, {"trackIds", Json::parse(R"([" a ",7,"",null])")}})
                            .value),
                 QStringLiteral(R"({"ok":true,"source":"local","playlistId":"p1","added":3})"));
        QCOMPARE(dumped(f.tool(QStringLiteral("remove_from_playlist"),
                               Json{{"playlistId", "p1"}, {"trackIds", Json::array({"b"})}})
                            .value),
                 QStringLiteral(R"({"ok":true,"source":"local","playlistId":"p1","removed":1})"));
        QCOMPARE(dumped(f.tool(QStringLiteral("delete_playlist"), Json{{"playlistId", "p1"}}).value),
                 QStringLiteral(R"({"ok":true,"source":"local","deleted":"p1"})"));
        QCOMPARE(f.local->calls, (QStringList{"createPlaylist Road trip", "addToPlaylist p1 a,7,null",
                                              "removeFromPlaylist p1 b", "deletePlaylist p1"}));

        // A plug-in gets the plug-in calls with their parameter maps.
        QVERIFY(!f.tool(QStringLiteral("add_to_playlist"),
                        Json{{"source", "plug"}, {"playlistId", "p2"}, {"trackIds", Json::array({" x ", "y"})}})
                     .isError);
        QVERIFY(!f.tool(QStringLiteral("delete_playlist"), Json{{"source", "plug"}, {"playlistId", "p2"}}).isError);
        QCOMPARE(f.plug->rawCalls.size(), 2);
        QCOMPARE(f.plug->rawCalls[0].op, QStringLiteral("addToPlaylist"));
        QCOMPARE(dumped(f.plug->rawCalls[0].params), QStringLiteral(R"({"id":"p2","trackIds":["x","y"]})"));
        QCOMPARE(f.plug->rawCalls[1].op, QStringLiteral("deletePlaylist"));
        QCOMPARE(dumped(f.plug->rawCalls[1].params), QStringLiteral(R"({"id":"p2"})"));
    }

    void playlistEditsCheckTheirArgumentsFirst_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("error");
        const QString both = QStringLiteral("playlistId and non-empty trackIds are required.");
        QTest::newRow("only blank ids") << "add_to_playlist"
                                        << R"({"playlistId":"p1","trackIds":[""," "]})" << both;
        QTest::newRow("ids as text") << "remove_from_playlist"
                                     << R"({"playlistId":"p1","trackIds":"a"})" << both;
        QTest::newRow("no playlist") << "add_to_playlist"
                                     << R"({"trackIds":["a"]})" << both;
        QTest::newRow("delete without id") << "delete_playlist"
                                           << R"({"playlistId":" "})"
                                           << "playlistId is required.";
        QTest::newRow("create without name") << "create_playlist"
                                             << R"({"name":5})"
                                             << "name is required.";
        // Even a source that does not exist is not looked at before the check.
        QTest::newRow("unknown source") << "add_to_playlist"
                                        << R"({"source":"ghost","playlistId":"p1"})" << both;
    }
    void playlistEditsCheckTheirArgumentsFirst()
    {
        QFETCH(QString, tool);
        QFETCH(QString, arguments);
        QFETCH(QString, error);
        PlugFixture f;
        const auto answer = f.tool(tool, parsedJson(arguments));
        QVERIFY(answer.isError);
        QCOMPARE(jsonString(answer.value["error"]), error);
        QVERIFY(f.local->calls.isEmpty());
        QVERIFY(f.plug->rawCalls.isEmpty());
    }

    void sourceFailuresReachTheClient()
    {
        McpFixture f;
        f.local->failing.insert(QStringLiteral("playlists"));
        QCOMPARE(dumped(f.tool(QStringLiteral("list_playlists")).value),
                 QStringLiteral(R"({"error":"playlists failed","code":"failed"})"));
        auto lean = std::make_shared<FakeSource>(QStringLiteral("lean"), QSet<QString>{"home"});
        internals(*f.app).sources.add(lean);
        const auto unsupported = f.tool(QStringLiteral("get_playlist"), Json{{"id", "p1"}, {"source", "lean"}});
        QVERIFY(unsupported.isError);
        QCOMPARE(jsonString(unsupported.value["code"]), QStringLiteral("unsupported"));
    }

    // ---- The user's library ------------------------------------------------------------

    void pagedLibraryToolsClampOffsetAndLimit_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("returned");
        QTest::newRow("liked defaults") << "get_liked_tracks"
                                        << "{}"
                                        << "liked 0" << 30;
        QTest::newRow("liked bounds") << "get_liked_tracks"
                                      << R"({"offset":-5,"limit":1000})"
                                      << "liked 0" << 100;
        QTest::newRow("liked far") << "get_liked_tracks"
                                   << R"({"offset":"20000","limit":2})"
                                   << "liked 10000" << 2;
        QTest::newRow("saved albums") << "get_saved_albums"
                                      << R"({"offset":40,"limit":0})"
                                      << "savedAlbums 40" << 1;
        QTest::newRow("saved albums bounds") << "get_saved_albums"
                                             << R"({"offset":-1,"limit":500})"
                                             << "savedAlbums 0" << 100;
        QTest::newRow("recent") << "get_recent_played"
                                << R"({"offset":99})"
                                << "recent " << 30;
        QTest::newRow("recent bound") << "get_recent_played"
                                      << R"({"limit":101})"
                                      << "recent " << 100;
        QTest::newRow("library") << "get_source_library"
                                 << R"({"offset":12.9,"limit":5})"
                                 << "library tracks 12" << 5;
        QTest::newRow("library bounds") << "get_source_library"
                                        << R"({"offset":1e9,"limit":-4})"
                                        << "library tracks 10000" << 1;
    }
    void pagedLibraryToolsClampOffsetAndLimit()
    {
        QFETCH(QString, tool);
        QFETCH(QString, arguments);
        QFETCH(QString, call);
        QFETCH(int, returned);
        McpFixture f;
        f.local->answers["liked"] = Json{{"tracks", tracksJson(150)}, {"more", true}};
        f.local->answers["recent"] = tracksJson(150);
        f.local->answers["library"] = Json{{"tracks", tracksJson(150)}};
        Json albums = namedList(150, QStringLiteral("al"));
        for (Json& album : albums) album["artists"] = Json::array({Json{{"name", "A"}}, Json{{"name", "B"}}});
        f.local->answers["savedAlbums"] = albums;

        const auto answer = f.tool(tool, parsedJson(arguments));
        QVERIFY(!answer.isError);
        QCOMPARE(f.local->calls, QStringList{call});
        const Json& list = tool == QLatin1String("get_saved_albums") ? answer.value["albums"] : answer.value["tracks"];
        QCOMPARE(list.size(), size_t(returned));
        QCOMPARE(jsonString(answer.value["source"]), QStringLiteral("local"));
        if (tool == QLatin1String("get_liked_tracks")) QVERIFY(answer.value["more"].get<bool>());
        if (tool == QLatin1String("get_saved_albums"))
            QCOMPARE(dumped(list[0]), QStringLiteral(R"({"id":"al0","name":"AL0","artist":"A, B"})"));
    }

    void likedPagesKeepTheSourcesMoreFlag()
    {
        McpFixture f;
        f.local->answers["liked"] = Json{{"tracks", tracksJson(2)}};
        const auto answer = f.tool(QStringLiteral("get_liked_tracks"), Json{{"limit", 1}});
        QCOMPARE(dumped(answer.value),
                 QStringLiteral(R"({"source":"local","more":false,"tracks":[)"
                                R"({"source":"local","id":"t0","title":"T0","artist":"Singer","duration":61}]})"));
    }

    void libraryKindsChooseWhatIsAsked_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("kind");
        QTest::newRow("default") << "{}"
                                 << "tracks";
        QTest::newRow("playlists") << R"({"kind":"playlists"})"
                                   << "playlists";
        QTest::newRow("shows") << R"({"kind":"shows"})"
                               << "shows";
        QTest::newRow("albums") << R"({"kind":" albums "})"
                                << "albums";
        QTest::newRow("unknown name") << R"({"kind":"songs"})"
                                      << "tracks";
        QTest::newRow("upper case") << R"({"kind":"ARTISTS"})"
                                    << "tracks";
        QTest::newRow("not a text") << R"({"kind":2})"
                                    << "tracks";
    }
    void libraryKindsChooseWhatIsAsked()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, kind);
        McpFixture f;
        f.local->answers["library"] = Json{{"tracks", tracksJson(1)},
                                           {"albums", namedList(1, QStringLiteral("al"))},
                                           {"artists", namedList(1, QStringLiteral("ar"))},
                                           {"playlists", namedList(3, QStringLiteral("pl"))},
                                           {"more", true}};
        const Json answer = f.tool(QStringLiteral("get_source_library"), parsedJson(arguments)).value;
        QCOMPARE(f.local->calls, QStringList{QStringLiteral("library ") + kind + QStringLiteral(" 0")});
        QStringList keys;
        for (auto it = answer.begin(); it != answer.end(); ++it) keys.append(QString::fromStdString(it.key()));
        // Whatever the kind, the lists the source sent except its playlists.
        QCOMPARE(keys, (QStringList{"source", "kind", "more", "tracks", "albums", "artists"}));
        QCOMPARE(jsonString(answer["kind"]), kind);
        QCOMPARE(dumped(answer["artists"]), QStringLiteral(R"([{"id":"ar0","name":"AR0"}])"));
    }

    void emptyLibraryListsAreLeftOut()
    {
        McpFixture f;
        f.local->answers["library"] = Json{{"albums", namedList(1, QStringLiteral("al"))}};
        QCOMPARE(dumped(f.tool(QStringLiteral("get_source_library"), Json{{"kind", "albums"}}).value),
                 QStringLiteral(R"({"source":"local","kind":"albums","more":false,)"
                                R"("albums":[{"id":"al0","name":"AL0","artist":""}]})"));
    }

    void pluginRecentAndSimilarUseTheRawCall()
    {
        PlugFixture f;
        f.plug->answers["recent"] = tracksJson(2, QStringLiteral("r"));
        f.plug->answers["similar"] = tracksJson(3, QStringLiteral("s"));
        const auto recent = f.tool(QStringLiteral("get_recent_played"), Json{{"source", "plug"}});
        QCOMPARE(ids(recent.value["tracks"]), (QStringList{"r0", "r1"}));
        QCOMPARE(jsonString(recent.value["tracks"][1]["source"]), QStringLiteral("plug"));

        f.playing(QStringLiteral("seed"), QStringLiteral("plug"));
        const auto similar = f.tool(QStringLiteral("get_similar_tracks"));
        QCOMPARE(jsonString(similar.value["source"]), QStringLiteral("plug"));
        QCOMPARE(jsonString(similar.value["seedId"]), QStringLiteral("seed"));
        QCOMPARE(ids(similar.value["tracks"]), (QStringList{"s0", "s1", "s2"}));

        QCOMPARE(f.plug->rawCalls.size(), 2);
        QCOMPARE(f.plug->rawCalls[0].op, QStringLiteral("recent"));
        QVERIFY(f.plug->rawCalls[0].params.is_null());
        QCOMPARE(dumped(f.plug->rawCalls[1].params), QStringLiteral(R"({"id":"seed"})"));
        QVERIFY(f.plug->rawCalls[1].tag);

        // A list answer that is not a list is the plug-in's failure.
        f.plug->answers["similar"] = Json{{"tracks", tracksJson(1)}};
        const auto broken = f.tool(QStringLiteral("get_similar_tracks"));
        QVERIFY(broken.isError);
        QCOMPARE(jsonString(broken.value["code"]), QStringLiteral("failed"));
        // Null is no tracks.
        f.plug->answers["similar"] = Json();
        QCOMPARE(f.tool(QStringLiteral("get_similar_tracks")).value["tracks"].size(), size_t(0));
    }

    // ---- Likes ------------------------------------------------------------------------------

    void likeAndUnlikeUpdateTheLikedKeys()
    {
        PlugFixture f;
        QSignalSpy changed(f.app.get(), &AppState::anyAreaChanged);
        const auto liked = f.tool(QStringLiteral("like_track"), Json{{"source", "plug"}, {"id", " t1 "}});
        QCOMPARE(dumped(liked.value), QStringLiteral(R"({"ok":true,"source":"plug","id":"t1","liked":true})"));
        QVERIFY(f.app->liked().contains(QStringLiteral("plug:t1")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.plug->rawCalls.size(), 1);
        QCOMPARE(f.plug->rawCalls[0].op, QStringLiteral("like"));
        QCOMPARE(dumped(f.plug->rawCalls[0].params), QStringLiteral(R"({"id":"t1","on":true})"));

        const auto unliked =
            f.tool(QStringLiteral("like_track"), Json{{"source", "plug"}, {"id", "t1"}, {"liked", false}});
        QCOMPARE(dumped(unliked.value), QStringLiteral(R"({"ok":true,"source":"plug","id":"t1","liked":false})"));
        QVERIFY(!f.app->liked().contains(QStringLiteral("plug:t1")));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(dumped(f.plug->rawCalls[1].params), QStringLiteral(R"({"id":"t1","on":false})"));

        // A text is not a flag: it likes. The typed source is asked through like().
        f.tool(QStringLiteral("like_track"), Json{{"id", "t2"}, {"liked", "false"}});
        QCOMPARE(f.local->calls, QStringList{"like t2 on"});
        QVERIFY(f.app->liked().contains(QStringLiteral("local:t2")));
    }

    void likesAreKeptUnderTheSourceThatWasCalled()
    {
        PlugFixture f;
        // The current track names no source, so the active source takes the like.
        f.playing(QStringLiteral("cur"), QString());
        internals(*f.app)._sourceId = QStringLiteral("plug");
        const auto answer = f.tool(QStringLiteral("like_track"));
        QCOMPARE(dumped(answer.value), QStringLiteral(R"({"ok":true,"source":"plug","id":"cur","liked":true})"));
        QCOMPARE(f.app->liked(), QSet<QString>{"plug:cur"});
    }

    void aFailedLikeLeavesTheLikedKeys()
    {
        PlugFixture f;
        internals(*f.app).liked.insert(QStringLiteral("local:t1"));
        f.local->failing.insert(QStringLiteral("like"));
        QSignalSpy changed(f.app.get(), &AppState::anyAreaChanged);
        const auto answer = f.tool(QStringLiteral("like_track"), Json{{"id", "t1"}, {"liked", false}});
        QVERIFY(answer.isError);
        QCOMPARE(jsonString(answer.value["error"]), QStringLiteral("like failed"));
        QCOMPARE(f.app->liked(), QSet<QString>{"local:t1"});
        QCOMPARE(changed.size(), 0);
    }

    // ---- Discovery -------------------------------------------------------------------------

    void albumsAndArtistsAreCapped()
    {
        McpFixture f;
        f.local->answers["album"] =
            Json{{"album", Json{{"id", "al1"},
                                {"name", "Record"},
                                {"released", "2001-02-03"},
                                {"artists", Json::array({Json{{"name", "A"}}, Json{{"name", "B"}}})}}},
                 {"tracks", tracksJson(40)}};
        const auto album = f.tool(QStringLiteral("get_album"), Json{{"id", "al1"}});
        QCOMPARE(dumped(album.value["album"]),
                 QStringLiteral(R"({"id":"al1","name":"Record","artist":"A, B","released":"2001-02-03"})"));
        QCOMPARE(album.value["tracks"].size(), size_t(40));  // all of them

        Json albums = namedList(40, QStringLiteral("al"));
        albums[0]["released"] = "1999";
        f.local->answers["artist"] = Json{{"artist", Json{{"id", "ar1"}, {"name", "Singer"}}},
                                          {"tracks", tracksJson(50)},
                                          {"albums", albums},
                                          {"related", namedList(25, QStringLiteral("rel"))}};
        const auto artist = f.tool(QStringLiteral("get_artist"), Json{{"id", "ar1"}});
        QCOMPARE(dumped(artist.value["artist"]), QStringLiteral(R"({"id":"ar1","name":"Singer"})"));
        QCOMPARE(artist.value["tracks"].size(), size_t(30));
        QCOMPARE(artist.value["albums"].size(), size_t(30));
        QCOMPARE(artist.value["related"].size(), size_t(20));
        QCOMPARE(dumped(artist.value["albums"][0]), QStringLiteral(R"({"id":"al0","name":"AL0","released":"1999"})"));
        QCOMPARE(dumped(artist.value["albums"][1]), QStringLiteral(R"({"id":"al1","name":"AL1"})"));
        QCOMPARE(f.local->calls, (QStringList{"album al1", "artist ar1"}));

        for (const char* tool : {"get_album", "get_artist"}) {
            const auto missing = f.tool(QString::fromLatin1(tool), Json{{"source", "ghost"}});
            QCOMPARE(jsonString(missing.value["error"]), QStringLiteral("id is required."));
        }
        QCOMPARE(f.local->calls.size(), 2);
    }

    void homeSectionsAreCappedButModesAreNot()
    {
        McpFixture f;
        Json modes = Json::array({Json{{"title", "Radio"}, {"station", "st1"}},
                                  Json{{"title", "Mix"}, {"playlist", "p1"}}, Json{{"title", "Plain"}}});
        f.local->answers["home"] =
            Json{{"sections", Json::array({Json{{"title", "Hot"},
                                                {"tracks", tracksJson(20)},
                                                {"modes", modes},
                                                {"artists", namedList(3, QStringLiteral("ar"))}},
                                           Json{{"albums", namedList(15, QStringLiteral("al"))},
                                                {"playlists", namedList(13, QStringLiteral("pl"))}}})}};
        const Json home = f.tool(QStringLiteral("get_home")).value;
        QVERIFY(!home.contains("title"));
        const Json& first = home["sections"][0];
        QCOMPARE(first["tracks"].size(), size_t(12));
        QCOMPARE(dumped(first["modes"]), QStringLiteral(R"([{"title":"Radio","station":"st1"},)"
                                                        R"({"title":"Mix","playlist":"p1"},{"title":"Plain"}])"));
        QVERIFY(!first.contains("artists") && !first.contains("albums"));
        const Json& second = home["sections"][1];
        QVERIFY(!second.contains("title") && !second.contains("tracks") && !second.contains("modes"));
        QCOMPARE(second["albums"].size(), size_t(12));
        QCOMPARE(second["playlists"].size(), size_t(12));
        QCOMPARE(dumped(second["playlists"][0]), QStringLiteral(R"({"id":"pl0","name":"PL0"})"));

        f.local->answers["home"] = Json{{"title", "Welcome"}};
        QCOMPARE(dumped(f.tool(QStringLiteral("get_home")).value),
                 QStringLiteral(R"({"source":"local","title":"Welcome","sections":[]})"));
    }

    void hotSearchesAndSimilarTracksOfATypedSource()
    {
        McpFixture f;
        f.local->answers["hotSearches"] = Json::array({Json{{"word", "rain"}, {"hint", "new"}}, "sun"});
        QCOMPARE(dumped(f.tool(QStringLiteral("get_hot_searches")).value),
                 QStringLiteral(R"({"source":"local","items":[{"word":"rain","hint":"new"},{"word":"sun"}]})"));
        f.local->answers["similar"] = tracksJson(2, QStringLiteral("s"));
        const auto similar = f.tool(QStringLiteral("get_similar_tracks"), Json{{"id", "seed"}});
        QCOMPARE(ids(similar.value["tracks"]), (QStringList{"s0", "s1"}));
        QCOMPARE(f.local->calls, (QStringList{"hotSearches ", "similar seed"}));
    }
};

QTEST_MAIN(TestMcpSourceTools)
#include "tst_source_tools.moc"

/*
 * Calls the core tools and resources on an app state filled with fake sources and checks their
 * JSON answers. A test sets up state through internals() or the app's own methods, gives the fake
 * sources their answers, then goes through f.tool or f.request. The queue, playback and sources
 * live in the app, so one call sees what the earlier calls of the same test left behind, and their
 * order counts. Many answers are compared as whole text, which also fixes key order and number
 * format.
 */
#include <QTest>

#include "l10n/l10n.h"
#include "mcp/resources.h"
#include "support/app_state_test_access.h"
#include "support/json_text.h"
#include "support/mcp_fixture.h"
#include "support/task_wait.h"

namespace {

// A searchable source that records the kind and offset it was asked for.
class RecordingSource : public FakeSource {
public:
    using FakeSource::FakeSource;
    // One entry per call, in the order of the calls, so a test can see the offset after the tool
    // has limited it.
    QList<QPair<SearchKind, qint64>> searches;

    // Recorded before the wait, so a search that fails would be noted as well. The query is taken
    // by value and thus stays alive while the coroutine is suspended.
    QCoro::Task<SearchResult> search(QString query, SearchKind kind, qint64 offset) override
    {
        searches.append({kind, offset});
        co_return co_await FakeSource::search(query, kind, offset);
    }
};

// The duration is in milliseconds: 200500 is 200.5 s and appears as 201 in the tools' answers. The
// name is the id in capitals, so a test can tell a title from an id that was put in its place.
Json trackJson(const QString& id, bool unavailable = false)
{
    Json t = Json::object();
    t["id"] = json::toStd(id);
    t["name"] = json::toStd(id.toUpper());
    t["artists"] = Json::array({Json{{"id", "ar"}, {"name", "Singer"}}});
    t["album"] = Json{{"id", "al"}, {"name", "Record"}};
    t["duration"] = 200500;
    if (unavailable) t["unavailable"] = true;
    return t;
}

// The ids count from zero, so "o" and 60 give o0 to o59. A count of zero gives an empty array, not
// null.
Json tracksJson(int count, const QString& prefix = QStringLiteral("t"))
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) list.push_back(trackJson(prefix + QString::number(i)));
    return list;
}

// Reads the queue in order; an entry without a source track behind it is represented by its name.
QStringList queueIds(const AppState& app)
{
    QStringList ids;
    for (const data::Track& t : app.queue()) ids << (t.track ? t.track->id : t.name);
    return ids;
}

}  // namespace

class TestMcpCoreTools : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and data row. Names and messages such as "Local Music" and "Search:
    // road" are compared in English.
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    void emptyQueueSnapshotKeepsItsKeyOrder()
    {
        McpFixture f;
        // Even with nothing queued, track is an object with empty texts and no id, so a reader
        // need not handle null. The text also tells a real 0.0 from a whole 0, which comparing the
        // values would not.
        const QString expected = QStringLiteral(
            R"({"playing":false,"hasQueue":false,"position":0.0,"duration":0,"progress":0.0,"volume":0.72,)"
            R"("muted":false,"shuffle":false,"repeat":true,"liked":false,"hasLyrics":false,"queueIndex":0,)"
            R"("queueLength":0,"queueName":"","activeSource":"local","track":{"title":"","artist":"","duration":0}})");
        QCOMPARE(dumped(f.tool(QStringLiteral("get_now_playing")).value), expected);

        // A resource comes as JSON text inside the first content, so it is compared as a string.
        // An empty queue gives total 0 and an empty list, not an error.
        const Json read = f.request("resources/read", Json{{"uri", "mlv://queue"}})["result"]["contents"][0];
        QCOMPARE(QString::fromStdString(read["text"].get<std::string>()),
                 QStringLiteral(R"({"index":0,"total":0,"from":"","name":"","tracks":[]})"));
        QCOMPARE(QString::fromStdString(read["mimeType"].get<std::string>()), QStringLiteral("application/json"));
        QCOMPARE(f.request("resources/list")["result"]["resources"].size(), size_t(3));
    }

    // Near misses of a known URI. The match is exact: case is not folded and a trailing slash is
    // not dropped.
    void unknownResourceUrisAreRefused_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::newRow("capital letter") << "mlv://Queue";
        QTest::newRow("other scheme") << "http://queue";
        QTest::newRow("trailing slash") << "mlv://queue/";
    }
    void unknownResourceUrisAreRefused()
    {
        QFETCH(QString, uri);
        McpFixture f;
        const Json error = f.request("resources/read", Json{{"uri", json::toStd(uri)}})["error"];
        // The JSON-RPC code for invalid params; the message repeats the URI just as it was sent.
        QCOMPARE(error["code"].get<int>(), -32602);
        QCOMPARE(QString::fromStdString(error["message"].get<std::string>()),
                 QStringLiteral("Unknown resource URI: ") + uri);
    }

    // hasLyrics tells whether the current track has lyrics, not whether some
    // lyrics were loaded once.
    void snapshotHasLyricsOnlyForTheCurrentTrack_data()
    {
        QTest::addColumn<QString>("lyricsOf");  // the track whose lyrics were loaded
        QTest::addColumn<bool>("clearQueue");
        QTest::addColumn<bool>("hasLyrics");
        QTest::newRow("the current track") << QStringLiteral("a") << false << true;
        QTest::newRow("queue cleared since") << QStringLiteral("a") << true << false;
        QTest::newRow("another track") << QStringLiteral("b") << false << false;
    }
    void snapshotHasLyricsOnlyForTheCurrentTrack()
    {
        QFETCH(QString, lyricsOf);
        QFETCH(bool, clearQueue);
        QFETCH(bool, hasLyrics);
        McpFixture f;
        const data::Track a = data::Track::of(Track::fromJson(trackJson(QStringLiteral("a"))));
        const data::Track b = data::Track::of(Track::fromJson(trackJson(QStringLiteral("b"))));
        internals(*f.app).queue = {a, b};
        // Lyrics and key are set directly, without loading anything. The key ties the lyrics to a
        // track: a is first in the queue and current, so the key of b makes them lyrics of another
        // track.
        internals(*f.app).loadedLyrics = {data::LyricLine{QStringLiteral("La"), {}, 0}};
        internals(*f.app).lyricsKey = (lyricsOf == QLatin1String("a") ? a : b).key();
        // Only the queue is emptied; lyrics and key stay behind, which is the stale state this row
        // is about.
        if (clearQueue) internals(*f.app).queue.clear();
        QCOMPARE(mcp::nowPlayingSnapshot(*f.app)["hasLyrics"].get<bool>(), hasLyrics);
    }

    void snapshotRoundsAndSourcesShowAccounts()
    {
        McpFixture f;
        internals(*f.app).queue = {data::Track::of(Track::fromJson(trackJson(QStringLiteral("a"))))};
        f.app->setPosition(12.3456);
        internals(*f.app).volume = 0.123456;
        const Json snapshot = mcp::nowPlayingSnapshot(*f.app);
        // Position is rounded to two decimals, volume to three and progress to four.
        QCOMPARE(snapshot["position"].get<double>(), 12.35);
        QCOMPARE(snapshot["volume"].get<double>(), 0.123);
        // Progress divides by the rounded duration: 12.3456 / 201 gives 0.0614, whereas 200.5 s
        // would give 0.0616.
        QCOMPARE(snapshot["progress"].get<double>(), 0.0614);  // 12.3456 of 201 s
        QCOMPARE(
            dumped(snapshot["track"]),
            QStringLiteral(
                R"({"title":"A","artist":"Singer","album":"Record","duration":201,"source":"","id":"a","albumId":"al"})"));

        // Added after the fixture's local source, hence index 1 below. A QSet has no fixed order,
        // so the answer has to sort the ops: "home" comes before "search".
        internals(*f.app).sources.add(
            std::make_shared<FakeSource>(QStringLiteral("plug"), QSet<QString>{"search", "home"}));
        // The account is what makes loggedIn true and adds the account object. The local source
        // has none, and there the key is missing.
        internals(*f.app).accounts.insert(QStringLiteral("plug"),
                                          Account{QStringLiteral("u1"), QStringLiteral("Ann"), {}});
        internals(*f.app)._sourceId = QStringLiteral("ghost");  // chosen but not registered
        QCOMPARE(
            dumped(mcp::sourcesValue(*f.app)["sources"][1]),
            QStringLiteral(
                R"({"id":"plug","name":"plug music","active":false,"loggedIn":true,"account":{"id":"u1","name":"Ann"},"ops":["home","search"]})"));
        const Json local = mcp::sourcesValue(*f.app)["sources"][0];
        QCOMPARE(local["name"].get<std::string>(), std::string("Local Music"));
        // With a chosen source that is not registered, the local one counts as active.
        QVERIFY(local["active"].get<bool>());
        QVERIFY(!local.contains("account"));
    }

    void controlPlaybackActs()
    {
        McpFixture f;
        const QList<Track> tracks = models::_list<Track>(tracksJson(3));
        QList<data::Track> entries;
        // trackJson names no source, so the entries are tied to the fixture's local one before
        // they are played.
        for (const Track& t : tracks) entries << data::Track::of(t.withSource(QStringLiteral("local")));
        f.app->playList(entries);
        // Every action answers with a snapshot taken after it, so each line checks the effect of
        // its own call on top of the earlier ones.
        const auto act = [&](const Json& arguments) { return f.tool(QStringLiteral("control_playback"), arguments); };

        // playList has already started the playback, so pausing comes first. The toggle two lines
        // on finds it playing and stops it.
        QVERIFY(!act(Json{{"action", "pause"}}).value["playing"].get<bool>());
        QVERIFY(act(Json{{"action", "play"}}).value["playing"].get<bool>());
        QVERIFY(!act(Json{{"action", "toggle"}}).value["playing"].get<bool>());
        QCOMPARE(act(Json{{"action", "next"}}).value["queueIndex"].get<int>(), 1);
        QCOMPARE(act(Json{{"action", "prev"}}).value["queueIndex"].get<int>(), 0);
        QCOMPARE(act(Json{{"action", "seek"}, {"value", 50}}).value["position"].get<double>(), 50.0);
        // 5000 s lies beyond the 201 s of the track; the position stops at its end, which makes
        // progress 1.0.
        QCOMPARE(act(Json{{"action", "seek"}, {"value", 5000}}).value["progress"].get<double>(), 1.0);
        // Puts the position at a known 20 s, so that the relative step of -5 below must end at 15.
        // That step is given as text, which is accepted for numbers.
        act(Json{{"action", "seek"}, {"value", 20}});
        QCOMPARE(act(Json{{"action", "seek_by"}, {"value", "-5"}}).value["position"].get<double>(), 15.0);
        QCOMPARE(act(Json{{"action", "volume"}, {"value", "0.5"}}).value["volume"].get<double>(), 0.5);
        // Too loud a volume is lowered to 1.0 instead of being refused.
        QCOMPARE(act(Json{{"action", "volume"}, {"value", 7}}).value["volume"].get<double>(), 1.0);
        // Without a value mute flips the state; with one it sets it, so true on a muted player
        // stays muted. "FALSE" shows that text is accepted in any case.
        QVERIFY(act(Json{{"action", "mute"}}).value["muted"].get<bool>());
        QVERIFY(act(Json{{"action", "mute"}, {"value", true}}).value["muted"].get<bool>());
        QVERIFY(!act(Json{{"action", "mute"}, {"value", "FALSE"}}).value["muted"].get<bool>());
        QVERIFY(act(Json{{"action", "shuffle"}, {"value", true}}).value["shuffle"].get<bool>());
        // Repeat is on from the start, so the flip turns it off.
        QVERIFY(!act(Json{{"action", "repeat"}}).value["repeat"].get<bool>());

        // Text that is no number is an error and not a zero, which would silence the player.
        const auto missing = act(Json{{"action", "volume"}, {"value", "loud"}});
        QVERIFY(missing.isError);
        QCOMPARE(dumped(missing.value),
                 QStringLiteral("{\"error\":\"volume requires numeric \\\"value\\\" in 0.0..1.0.\"}"));
        // Number parsers such as Qt's accept "nan", and limiting to a range does not catch it,
        // since every comparison with it is false. It has to be refused by itself.
        QVERIFY(act(Json{{"action", "seek"}, {"value", "nan"}}).isError);
    }

    void seekOnAnEntryWithoutDurationChangesNothing()
    {
        McpFixture f;
        Json zero = trackJson(QStringLiteral("z"));
        // With no known length there is no range to seek in and progress has no divisor. The call
        // still succeeds, and the position stays at 0 instead of going to 30.
        zero["duration"] = 0;
        f.app->playList({data::Track::of(Track::fromJson(zero).withSource(QStringLiteral("local")))});
        const auto answer = f.tool(QStringLiteral("control_playback"), Json{{"action", "seek"}, {"value", 30}});
        QVERIFY(!answer.isError);
        QCOMPARE(answer.value["position"].get<double>(), 0.0);
    }

    void searchGathersFromEverySearchableSource()
    {
        McpFixture f;
        // Offers "search" alone. Its 60 tracks are more than the tool returns per source, so the
        // cut to 50 can be seen.
        auto other = std::make_shared<RecordingSource>(QStringLiteral("other"), QSet<QString>{"search"});
        other->answers.insert(QStringLiteral("search"),
                              Json{{"tracks", tracksJson(60, QStringLiteral("o"))},
                                   {"albums", Json::array({Json{{"id", "x"}, {"name", "X"}, {"trackCount", 3}}})},
                                   {"more", true}});
        internals(*f.app).sources.add(other);
        // This one cannot search, so it must be missing from the sources of the answer.
        internals(*f.app).sources.add(std::make_shared<FakeSource>(QStringLiteral("mute"), QSet<QString>{"home"}));
        // One failing source must not spoil the whole search: its message goes under errors, keyed
        // by its id, while the results of the other are still returned.
        f.local->failing.insert(QStringLiteral("search"));

        // Every argument here needs correcting: the query is trimmed to "hello", the limit 500
        // becomes 50 and the offset -3 becomes 0.
        const auto all =
            f.tool(QStringLiteral("search_music"),
                   Json{{"query", " hello "}, {"source", "all"}, {"kind", "shows"}, {"limit", 500}, {"offset", -3}});
        QVERIFY(!all.isError);
        // The failing source is listed too, because the list tells which sources were asked, not
        // which answered.
        QCOMPARE(dumped(all.value["sources"]), QStringLiteral(R"(["local","other"])"));
        QCOMPARE(all.value["query"].get<std::string>(), std::string("hello"));
        QCOMPARE(all.value["kind"].get<std::string>(), std::string("shows"));
        QVERIFY(all.value["more"].get<bool>());
        QCOMPARE(all.value["tracks"].size(), size_t(50));
        QCOMPARE(
            dumped(all.value["tracks"][0]),
            QStringLiteral(
                R"({"source":"other","id":"o0","title":"O0","artist":"Singer","album":"Record","albumId":"al","duration":201})"));
        QCOMPARE(dumped(all.value["albums"]),
                 QStringLiteral(R"([{"source":"other","id":"x","name":"X","artist":"","trackCount":3}])"));
        QCOMPARE(dumped(all.value["errors"]), QStringLiteral(R"({"local":"SourceError(failed): search failed"})"));
        // Exactly one search reached the source, with the kind passed on and the offset already
        // raised to 0.
        QCOMPARE(other->searches, (QList<QPair<SearchKind, qint64>>{{SearchKind::shows, 0}}));

        // The opposite ends: limit "0", given as text, becomes 1, and offset 20000 becomes 10000.
        // Since nothing failed, the errors key is missing.
        const auto paged = f.tool(QStringLiteral("search_music"),
                                  Json{{"query", "x"}, {"source", "other"}, {"offset", 20000}, {"limit", "0"}});
        QCOMPARE(paged.value["tracks"].size(), size_t(1));
        QCOMPARE(other->searches.last().second, qint64(10000));
        QVERIFY(!paged.value.contains("errors"));

        // A query of blanks is empty after trimming and is refused before any source matters.
        QCOMPARE(dumped(f.tool(QStringLiteral("search_music"), Json{{"query", " "}}).value),
                 QStringLiteral(R"({"error":"query must not be empty."})"));
    }

    void searchOverNoSearchableSourceIsEmpty()
    {
        McpFixture f;
        f.local->answers.insert(QStringLiteral("search"), Json::object());
        QVERIFY(f.app->sources().all().size() == 1);
        // Declared before the app state, so it is destroyed after it.
        TempHome home;
        AppState bare;
        // The only source of this state lacks "search", which the fixture's local source has;
        // hence a second state beside the fixture's.
        internals(bare).sources.add(std::make_shared<FakeSource>(QStringLiteral("local"), QSet<QString>{"home"}));
        McpServer server(bare, {});
        McpTool const* search = server.registry()[QStringLiteral("search_music")];
        QVERIFY(search);
        auto session = std::make_shared<McpSession>(McpSession::newId());
        // Not available without a searchable source, yet "all" through the handler gives an empty list.
        QVERIFY(!server.registry().isAvailable(*search, bare, McpConfig()));
        // The handler is called directly, past the check of availability above, so its own
        // handling of an empty set of sources is what is tested. The context takes over what a
        // server call would supply.
        const Json value = waitTask(search->handler(Json{{"query", "q"}, {"source", "all"}},
                                                    McpCallContext{&bare, McpConfig(), session, &server.registry()}));
        // The kind defaults to "tracks". With no source asked, the tracks and albums keys are
        // missing rather than empty.
        QCOMPARE(dumped(value), QStringLiteral(R"({"query":"q","kind":"tracks","sources":[],"more":false})"));
        // This state was made by hand, so it is also ended by hand, before its destructor runs.
        bare.dispose();
    }

    void playTracksByQuery()
    {
        McpFixture f;
        Json found = tracksJson(3);
        // The middle track cannot be played and is left out, so three found tracks give a queue of
        // t0 and t2 and a count of 2.
        found[1]["unavailable"] = true;
        f.local->answers.insert(QStringLiteral("search"), Json{{"tracks", found}});
        // With both given, the query wins and the id has no effect.
        const auto answer = f.tool(QStringLiteral("play_tracks"), Json{{"query", "road"}, {"id", "ignored"}});
        QVERIFY(!answer.isError);
        QCOMPARE(answer.value["queuedCount"].get<int>(), 2);
        QCOMPARE(answer.value["played"]["id"].get<std::string>(), std::string("t0"));
        QCOMPARE(queueIds(*f.app), (QStringList{"t0", "t2"}));
        QCOMPARE(f.app->queueName(), QStringLiteral("Search: road"));

        // Now the only hit cannot be played. That is an error with the code "unavailable", unlike
        // the missing arguments below, which carry no code.
        f.local->answers.insert(QStringLiteral("search"), Json{{"tracks", Json::array({trackJson("u", true)})}});
        const auto none = f.tool(QStringLiteral("play_tracks"), Json{{"query", "void"}});
        QVERIFY(none.isError);
        QCOMPARE(
            dumped(none.value),
            QStringLiteral(
                "{\"error\":\"No playable tracks found for \\\"void\\\" in Local Music.\",\"code\":\"unavailable\"}"));
        QCOMPARE(dumped(f.tool(QStringLiteral("play_tracks")).value),
                 QStringLiteral("{\"error\":\"Provide either \\\"query\\\" or \\\"id\\\".\"}"));
    }

    void playTracksBySourceAndId()
    {
        McpFixture f;
        // An id alone means a track of the local source. It is not looked up, so the id doubles as
        // the title and the duration is 0.
        const auto single = f.tool(QStringLiteral("play_tracks"), Json{{"id", "abc"}});
        QCOMPARE(dumped(single.value),
                 QStringLiteral(R"({"played":{"title":"abc","artist":"","duration":0,"source":"local","id":"abc"}})"));
        // The log of the fake source shows that playing by id asked for no album, playlist or
        // search.
        QVERIFY(f.local->calls.filter(QRegularExpression(QStringLiteral("^(album|playlist|search) "))).isEmpty());

        f.local->answers.insert(QStringLiteral("album"),
                                Json{{"album", Json{{"id", "al"}, {"name", "Record"}}}, {"tracks", tracksJson(2)}});
        const auto album = f.tool(QStringLiteral("play_tracks"), Json{{"id", "al"}, {"kind", "album"}});
        QCOMPARE(album.value["album"].get<std::string>(), std::string("Record"));
        QCOMPARE(album.value["queuedCount"].get<int>(), 2);
        // The origin of a local album has no source in it, while the playlist of another source
        // below becomes "playlist:plug/p1".
        QCOMPARE(f.app->from(), QStringLiteral("album:al"));

        auto plug = std::make_shared<FakeSource>(QStringLiteral("plug"), allSourceOps());
        // The two answers differ in shape: a playlist has its name and tracks side by side, an
        // album has its own data in an object beside the tracks.
        plug->answers.insert(QStringLiteral("playlist"),
                             Json{{"id", "p1"}, {"name", "Mix"}, {"tracks", tracksJson(1)}});
        plug->answers.insert(QStringLiteral("album"),
                             Json{{"album", Json{{"name", "Empty"}}}, {"tracks", Json::array()}});
        internals(*f.app).sources.add(plug);
        const auto playlist =
            f.tool(QStringLiteral("play_tracks"), Json{{"source", "plug"}, {"id", "p1"}, {"kind", "playlist"}});
        QCOMPARE(playlist.value["playlist"].get<std::string>(), std::string("Mix"));
        QCOMPARE(f.app->from(), QStringLiteral("playlist:plug/p1"));
        // The JSON of the tracks names no source; they get that of the source they were fetched
        // from, without which they could not be played later.
        QCOMPARE(f.app->queue().first().track->source, QStringLiteral("plug"));

        const auto empty =
            f.tool(QStringLiteral("play_tracks"), Json{{"source", "plug"}, {"id", "e"}, {"kind", "album"}});
        // The message names the album by the id that was asked for, "e", and not by its name
        // "Empty".
        QCOMPARE(dumped(empty.value),
                 QStringLiteral("{\"error\":\"Album \\\"e\\\" has no playable tracks.\",\"code\":\"unavailable\"}"));
    }

    void manageQueueActions()
    {
        McpFixture f;
        const auto call = [&](const Json& arguments) { return f.tool(QStringLiteral("manage_queue"), arguments); };

        // A missing index counts as -1. The range in the message runs to length - 1, which is -1
        // for an empty queue.
        const auto emptyPlay = call(Json{{"action", "play_at"}});
        QCOMPARE(dumped(emptyPlay.value), QStringLiteral(R"({"error":"index -1 out of range (0..-1)."})"));

        // The duration is given in seconds here and returned unchanged, unlike the milliseconds in
        // a source's JSON.
        QCOMPARE(
            dumped(call(Json{{"action", "add_end"}, {"id", "a"}, {"title", "Song A"}, {"duration", 61}}).value),
            QStringLiteral(
                R"({"ok":true,"queueLength":1,"added":{"title":"Song A","artist":"","duration":61,"source":"local","id":"a"}})"));
        call(Json{{"action", "add_end"}, {"id", "b"}});
        // The current entry is still a at index 0, so c goes between it and b, which was added
        // before.
        call(Json{{"action", "add_next"}, {"id", "c"}, {"artist", "Ann"}});
        QCOMPARE(queueIds(*f.app), (QStringList{"a", "c", "b"}));
        QCOMPARE(dumped(call(Json{{"action", "add_next"}}).value),
                 QStringLiteral(R"({"error":"id is required for add_next."})"));

        // No action means "list". The offset 1 skips a and the limit 1 stops before b. The index
        // of an entry is its place in the queue, not in the page, and total counts the whole
        // queue.
        const Json list = call(Json{{"offset", 1}, {"limit", 1}}).value;
        QCOMPARE(
            dumped(list),
            QStringLiteral(
                R"({"index":0,"total":3,"queueName":"","tracks":[{"title":"c","artist":"Ann","duration":0,"source":"local","id":"c","index":1,"current":false}]})"));
        // An offset beyond the end gives an empty page, not an error.
        QCOMPARE(call(Json{{"action", "list"}, {"offset", 99}}).value["tracks"].size(), size_t(0));

        QCOMPARE(call(Json{{"action", "play_at"}, {"index", "2"}}).value["queueIndex"].get<int>(), 2);
        // The current entry was at 2; removing one before it moves it to 1, so the same track
        // stays current.
        QCOMPARE(dumped(call(Json{{"action", "remove"}, {"index", 0}}).value),
                 QStringLiteral(R"({"ok":true,"queueLength":2,"index":1})"));
        // Two entries are left, so 5 is out of range and the queue stays as it is.
        QCOMPARE(dumped(call(Json{{"action", "remove"}, {"index", 5}}).value),
                 QStringLiteral(R"({"error":"index 5 out of range."})"));
        QCOMPARE(dumped(call(Json{{"action", "clear"}}).value), QStringLiteral(R"({"ok":true,"queueLength":0})"));
        QVERIFY(f.app->queue().isEmpty());
        // A blank action is not a missing one: it is trimmed to nothing and refused, whereas
        // leaving it out lists the queue.
        QCOMPARE(dumped(call(Json{{"action", "  "}}).value),
                 QStringLiteral("{\"error\":\"Unsupported queue action: \\\"\\\"\"}"));
        // An unknown source is refused at once, so no entry gets into the queue that nothing could
        // play.
        QCOMPARE(dumped(call(Json{{"action", "add_end"}, {"id", "x"}, {"source", "ghost"}}).value),
                 QStringLiteral("{\"error\":\"Music source \\\"ghost\\\" not found.\"}"));
    }

    void schemasDescribeTheTools()
    {
        McpFixture f;
        const Json tools = f.request("tools/list")["result"]["tools"];
        // Tools are addressed by index here and below, so this also depends on the order in which
        // they are registered.
        QCOMPARE(
            dumped(tools[0]),
            QStringLiteral(
                R"({"name":"get_now_playing","description":"Get the currently playing track, playback status, progress, volume, shuffle/repeat mode, and queue summary.","inputSchema":{"type":"object","properties":{},"additionalProperties":false},"annotations":{"readOnlyHint":true,"destructiveHint":false,"idempotentHint":true,"openWorldHint":false}})"));
        // The bounds announced to clients, 1 and 50, are those that
        // searchGathersFromEverySearchableSource sees applied.
        QCOMPARE(
            dumped(tools[2]["inputSchema"]["properties"]["limit"]),
            QStringLiteral(
                R"({"type":"integer","default":15,"minimum":1,"maximum":50,"description":"Maximum items to return per source."})"));
        QCOMPARE(dumped(tools[1]["inputSchema"]["required"]), QStringLiteral(R"(["action"])"));
        // The value may be a number, a boolean or text depending on the action, as
        // controlPlaybackActs passes it, so the schema names no type.
        QVERIFY(!tools[1]["inputSchema"]["properties"]["value"].contains("type"));
    }
};

QTEST_GUILESS_MAIN(TestMcpCoreTools)
#include "tst_core_tools.moc"

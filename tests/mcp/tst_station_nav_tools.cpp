/*
 * Each test builds its own fixture, prepares the application state through internals(), and gives
 * the fake sources canned answers or operations that fail. It then calls a tool by name, as an MCP
 * client would, and compares the JSON answer. Where a tool has effects, the test also checks the
 * calls the fake source recorded, the toasts shown, and the queue, path or active source left in
 * the state. Answers are mostly compared as dumped text, so the order of keys and the absence of
 * optional keys are part of what is tested.
 */
#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "l10n/l10n.h"
#include "music/local/local_source.h"
#include "support/app_state_test_access.h"
#include "support/json_text.h"
#include "support/mcp_fixture.h"
#include "support/tagged_audio.h"
#include "support/task_wait.h"
#include "support/toast_recorder.h"

// The lazy tools that act through the application state: stations and
// dislikes, comments, the list of sources and switching, the local rescan and
// navigation.

namespace {

// The name is the id in upper case, so a title expected in an answer follows from the id: "s1"
// plays as "S1". The source and the unavailable flag are written only when given, so by default a
// track looks like one from a source that leaves both out.
Json stationTrackJson(const QString& id, const QString& source = {}, bool unavailable = false)
{
    Json t = Json::object();
    t["id"] = json::toStd(id);
    t["name"] = json::toStd(id.toUpper());
    if (!source.isEmpty()) t["source"] = json::toStd(source);
    t["artists"] = Json::array({Json{{"id", "ar"}, {"name", "Singer"}}});
    // Milliseconds: the now-playing answer of start_station reports this track with a duration of
    // 61.
    t["duration"] = 61000;
    if (unavailable) t["unavailable"] = true;
    return t;
}

// Keeps the queue order, so one comparison checks content and order together. Each item must hold
// a track, because the pointer is followed without a check.
QStringList idsOf(const QList<data::Track>& queue)
{
    QStringList ids;
    for (const data::Track& item : queue) ids << item.track->id;
    return ids;
}

// A fixture with a second source "plug" that offers every operation and is
// asked through its raw call where a plug-in would be.
struct StationPlugFixture : McpFixture {
    // The base fixture is built first, so the application already exists here. The new source
    // joins the registry after the fixture's own "local" one, which stays the active source.
    StationPlugFixture()
    {
        plug = std::make_shared<FakePluginSource>(QStringLiteral("plug"), allSourceOps());
        internals(*app).sources.add(plug);
    }
    // The queue of tracks of `source`, the item at `index` current.
    void queueOf(const QStringList& ids, const QString& source, qint64 index = 0)
    {
        // Queue and index are written straight into the state, with no player action in between,
        // so a test starts from exactly this queue and no calls are recorded on the way. The index
        // is not checked against the number of ids; callers have to pass one that fits.
        internals(*app).queue.clear();
        for (const QString& id : ids)
            internals(*app).queue << data::Track::of(Track::fromJson(stationTrackJson(id, source)));
        internals(*app).index = index;
    }
    // Shared with the registry: answers and failures that a test sets here after construction are
    // what the tools meet, and the calls they make can be read back from it.
    std::shared_ptr<FakePluginSource> plug;
};

}  // namespace

class TestMcpStationNavTools : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. The expected toasts are
    // English texts, so the language must not depend on the machine that runs the tests.
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    // ---- Stations -----------------------------------------------------------------------

    void aStationPlaysItsPlayableTracks()
    {
        StationPlugFixture f;
        // Three tracks come back, the middle one unavailable. It must be dropped before the queue
        // is built, which is why the answer below counts 2 tracks and starts with s1.
        f.plug->answers["station"] =
            Json{{"tracks",
                  Json::array({stationTrackJson("s1"), stationTrackJson("gone", {}, true), stationTrackJson("s2")})}};
        // The id is padded on purpose: the answer, the recorded call and the queue's origin must
        // all show the trimmed "fm1".
        const auto answer =
            f.tool(QStringLiteral("start_station"), Json{{"source", "plug"}, {"id", " fm1 "}, {"seed", "x"}});
        QVERIFY(!answer.isError);
        QCOMPARE(dumped(answer.value),
                 QStringLiteral(R"({"ok":true,"source":"plug","station":"fm1","queueLength":2,"nowPlaying":)"
                                R"({"title":"S1","artist":"Singer","duration":61,"source":"plug","id":"s1"}})"));
        // Only the first recorded call is compared, in the form operation, station, seed. Starting
        // playback may ask the source for more afterwards.
        QCOMPARE(f.plug->calls.value(0), QStringLiteral("station fm1 x"));
        // The origin joins source and station id. A later dislike takes its station from this
        // text, see dislikingThePlayingTrackSkipsAndDropsIt().
        QCOMPARE(f.app->from(), QStringLiteral("station:plug/fm1"));
        QCOMPARE(f.app->name(), QStringLiteral("fm1"));  // no name: the station id

        // Without a seed, the playing track of the same source seeds the batch.
        f.tool(QStringLiteral("start_station"), Json{{"source", "plug"}, {"id", "fm2"}, {"name", "Late"}});
        // The first station left s1 current, and s1 belongs to plug, the source asked now, so s1
        // is the seed. The call is searched for in the whole list because playing the first
        // station may have recorded others before it.
        QVERIFY(f.plug->calls.contains(QStringLiteral("station fm2 s1")));
        QCOMPARE(f.app->name(), QStringLiteral("Late"));
    }

    void aStationThatDoesNotStartIsAnError_data()
    {
        // An empty code means that the answer carries no code at all, and an empty toast that none
        // was shown. The refused id has neither. An empty station shows two different texts, one
        // for the client and one for the window, while a failing source gives both the same text.
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no playable tracks")
            << R"({"id":"fm1","name":"Radio"})" << false << "Station \"Radio\" has no playable tracks."
            << "unavailable"
            << "No tracks in Radio";
        QTest::newRow("the source fails") << R"({"id":"fm1","name":"Radio"})" << true << "station failed"
                                          << "failed"
                                          << "station failed";
        QTest::newRow("no id") << R"({"id":"  ","name":"Radio"})" << false << "id is required."
                               << ""
                               << "";
    }
    void aStationThatDoesNotStartIsAnError()
    {
        QFETCH(QString, arguments);
        QFETCH(bool, failing);
        QFETCH(QString, code);
        QFETCH(QString, toast);
        StationPlugFixture f;
        // The second track is current, so a reset to index 0 would be noticed. The queue belongs
        // to plug, yet the arguments name no source and the station is asked of local: the default
        // is the active source, not the one of the playing track.
        f.queueOf({"a", "b"}, QStringLiteral("plug"), 1);
        f.local->answers["station"] = Json{{"tracks", Json::array({stationTrackJson("gone", {}, true)})}};
        // A failure wins over a canned answer, so this row ends in the source's error although the
        // answer above is still set.
        if (failing) f.local->failing.insert(QStringLiteral("station"));
        ToastRecorder toasts;

        const auto answer = f.tool(QStringLiteral("start_station"), parsedJson(arguments));
        QVERIFY(answer.isError);
        // QTEST reads the expected value from the column of that name, which is why "error" is not
        // among the fetched variables.
        QTEST(jsonString(answer.value["error"]), "error");
        QCOMPARE(answer.value.contains("code") ? jsonString(answer.value["code"]) : QString(), code);
        // The window showed its toast and kept the queue.
        QCOMPARE(toasts.texts.value(0), toast);
        QCOMPARE(idsOf(f.app->queue()), (QStringList{"a", "b"}));
        QCOMPARE(f.app->index(), qint64(1));
    }

    // ---- Dislikes -----------------------------------------------------------------------

    void dislikingThePlayingTrackSkipsAndDropsIt()
    {
        // No arguments are passed, so the tool takes the current track, "a" at index 0. Once it is
        // dropped, "b" moves into its place and becomes the track that plays.
        StationPlugFixture f;
        f.queueOf({"a", "b", "c"}, QStringLiteral("plug"));
        // The station id after the slash is handed to the source with the dislike, hence "dislike
        // a fm1" below.
        internals(*f.app).from = QStringLiteral("station:plug/fm1");
        ToastRecorder toasts;

        const auto answer = f.tool(QStringLiteral("dislike_track"));
        QCOMPARE(dumped(answer.value), QStringLiteral(R"({"ok":true,"source":"plug","id":"a"})"));
        QCOMPARE(idsOf(f.app->queue()), (QStringList{"b", "c"}));
        QCOMPARE(f.app->track().track->id, QStringLiteral("b"));
        // The state tells the source, with the station the queue plays.
        QCOMPARE(f.plug->calls.filter(QRegularExpression("^dislike ")), QStringList{"dislike a fm1"});
        QCOMPARE(toasts.texts, QStringList{"We'll recommend fewer tracks like this"});
    }

    void aFailedDislikeOfThePlayingTrackIsAnError()
    {
        StationPlugFixture f;
        f.queueOf({"a", "b"}, QStringLiteral("plug"));
        f.plug->failing.insert(QStringLiteral("dislike"));
        ToastRecorder toasts;

        // Naming the source and id of the playing track has the same effect as passing no
        // arguments: the track leaves the queue first, and the source's failure is reported
        // afterwards without bringing it back.
        const auto answer = f.tool(QStringLiteral("dislike_track"), Json{{"source", "plug"}, {"id", "a"}});
        QVERIFY(answer.isError);
        QCOMPARE(dumped(answer.value), QStringLiteral(R"({"error":"dislike failed","code":"failed"})"));
        QCOMPARE(toasts.texts, QStringList{"dislike failed"});
        QCOMPARE(idsOf(f.app->queue()), QStringList{"b"});  // the queue change stays, as in the window
    }

    void dislikingAnotherTrackLeavesTheQueue()
    {
        StationPlugFixture f;
        f.queueOf({"a", "b"}, QStringLiteral("plug"));
        const auto plugin =
            f.tool(QStringLiteral("dislike_track"), Json{{"source", "plug"}, {"id", "z"}, {"station", "fm9"}});
        QCOMPARE(dumped(plugin.value), QStringLiteral(R"({"ok":true,"source":"plug","id":"z"})"));
        // A track that is not playing goes to the plug-in as a raw operation, with the station
        // from the arguments. The queue and its origin play no part in it.
        QCOMPARE(f.plug->rawCalls.size(), 1);
        QCOMPARE(f.plug->rawCalls[0].op, QStringLiteral("dislike"));
        QCOMPARE(dumped(f.plug->rawCalls[0].params), QStringLiteral(R"({"id":"z","station":"fm9"})"));

        // The current track's id with another source is not the playing track.
        const auto typed = f.tool(QStringLiteral("dislike_track"), Json{{"source", "local"}});
        // Only the source was given, so the id "a" comes from the playing track. The pair local/a
        // does not match plug/a, and the dislike goes to local without touching the queue. The
        // recorded call ends in a space because the station is empty.
        QCOMPARE(dumped(typed.value), QStringLiteral(R"({"ok":true,"source":"local","id":"a"})"));
        QCOMPARE(f.local->calls, QStringList{"dislike a "});
        QCOMPARE(idsOf(f.app->queue()), (QStringList{"a", "b"}));

        // With an id but no source the active source, local, is asked, even though a plug track is
        // playing. The failure set on local proves which one was reached.
        f.local->failing.insert(QStringLiteral("dislike"));
        QCOMPARE(jsonString(f.tool(QStringLiteral("dislike_track"), Json{{"id", "q"}}).value["error"]),
                 QStringLiteral("dislike failed"));
    }

    // ---- Comments -----------------------------------------------------------------------

    void commentPagesAreCappedWithTheSourcesTotal_data()
    {
        // The call column reads operation, track id, offset, sort. Offsets are made to fit before
        // the source sees them: the text "40" counts as 40, -3 becomes 0 and 1e7 is cut to 10000.
        // The sort is passed on as given, so "best" reaches the source although the schema lists
        // only hot and new.
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("call");
        QTest::newRow("defaults") << R"({"id":"t1"})"
                                  << "comments t1 0 hot";
        QTest::newRow("new, paged") << R"({"id":"t1","sort":"new","offset":"40"})"
                                    << "comments t1 40 new";
        QTest::newRow("other sort, offset out of range") << R"({"id":"t1","sort":"best","offset":-3})"
                                                         << "comments t1 0 best";
        QTest::newRow("far offset") << R"({"id":"t1","offset":1e7})"
                                    << "comments t1 10000 hot";
    }
    void commentPagesAreCappedWithTheSourcesTotal()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, call);
        McpFixture f;
        Json comments = Json::array();
        // Fifty comments are more than one answer may hold, so the cut to 30 shows. Only the first
        // has a time; a time of 0 must be left out of the answer, as the expected text of c1
        // shows.
        for (int i = 0; i < 50; ++i)
            comments.push_back(Json{{"id", "c" + std::to_string(i)},
                                    {"text", "Nice " + std::to_string(i)},
                                    {"user", Json{{"id", "u"}, {"name", "Ann"}}},
                                    {"likes", i},
                                    {"time", i == 0 ? 1700000000000 : 0}});
        // Only c1 carries the flag. c0 has none and must still be answered with "liked":false.
        comments[1]["liked"] = true;
        f.local->answers["comments"] = Json{{"comments", comments}, {"total", 1234}, {"more", true}};

        const auto answer = f.tool(QStringLiteral("get_comments"), parsedJson(arguments));
        QVERIFY(!answer.isError);
        QCOMPARE(f.local->calls, QStringList{call});
        QCOMPARE(jsonString(answer.value["source"]), QStringLiteral("local"));
        // Total and more are the source's own words about the whole list. They are not worked out
        // from the 30 comments returned or the 50 received.
        QCOMPARE(answer.value["total"].get<int>(), 1234);
        QVERIFY(answer.value["more"].get<bool>());
        QCOMPARE(answer.value["comments"].size(), size_t(30));
        QCOMPARE(
            dumped(answer.value["comments"][0]),
            QStringLiteral(R"({"id":"c0","user":"Ann","text":"Nice 0","likes":0,"liked":false,"time":1700000000000})"));
        QCOMPARE(dumped(answer.value["comments"][1]),
                 QStringLiteral(R"({"id":"c1","user":"Ann","text":"Nice 1","likes":1,"liked":true})"));
    }

    void commentsNeedATrackAndASourceThatHasThem()
    {
        StationPlugFixture f;
        // Nothing is queued yet, so there is no playing track to supply the missing source and id.
        // This check has to come before queueOf() below.
        const auto none = f.tool(QStringLiteral("get_comments"));
        QCOMPARE(jsonString(none.value["error"]),
                 QStringLiteral("No real track is currently playing; please pass \"source\" and \"id\"."));

        // This source is registered but offers only "home", which gives the code "unsupported".
        // The unregistered "ghost" after it fails as well, but for being unknown.
        auto lean = std::make_shared<FakeSource>(QStringLiteral("lean"), QSet<QString>{"home"});
        internals(*f.app).sources.add(lean);
        const auto unsupported = f.tool(QStringLiteral("get_comments"), Json{{"source", "lean"}, {"id", "t1"}});
        QCOMPARE(jsonString(unsupported.value["code"]), QStringLiteral("unsupported"));
        const auto ghost = f.tool(QStringLiteral("get_comments"), Json{{"source", "ghost"}, {"id", "t1"}});
        QVERIFY(ghost.isError);

        // The playing plug-in track's source is asked, through its own operation.
        f.queueOf({"cur"}, QStringLiteral("plug"));
        // The answer has neither a list nor a more flag. The tool must fill in an empty array and
        // false instead of failing.
        f.plug->answers["comments"] = Json{{"total", 0}};
        QCOMPARE(dumped(f.tool(QStringLiteral("get_comments")).value),
                 QStringLiteral(R"({"source":"plug","id":"cur","total":0,"more":false,"comments":[]})"));
        QCOMPARE(f.plug->calls, QStringList{"comments cur 0 hot"});
    }

    void postingAComment()
    {
        StationPlugFixture f;
        f.local->answers["postComment"] = Json{{"id", "c9"}, {"text", "Great"}};
        // The padded text reaches the source trimmed, as the recorded calls below show, and the id
        // of the new comment is taken from the source's answer.
        QCOMPARE(dumped(f.tool(QStringLiteral("post_comment"), Json{{"id", "t1"}, {"text", " Great "}}).value),
                 QStringLiteral(R"({"ok":true,"source":"local","id":"t1","commentId":"c9"})"));
        // A source that answers with nothing gives no comment id.
        f.local->answers.remove(QStringLiteral("postComment"));
        QCOMPARE(
            dumped(f.tool(QStringLiteral("post_comment"), Json{{"id", "t1"}, {"text", "Re"}, {"replyTo", "c9"}}).value),
            QStringLiteral(R"({"ok":true,"source":"local","id":"t1"})"));
        // The last part of a call is the comment replied to. The first call ends in a space
        // because it is empty there; the second names c9.
        QCOMPARE(f.local->calls, (QStringList{"postComment t1 Great ", "postComment t1 Re c9"}));

        // The text is checked before the track reference.
        const auto blank = f.tool(QStringLiteral("post_comment"), Json{{"text", " "}});
        QCOMPARE(jsonString(blank.value["error"]), QStringLiteral("text is required."));
        QCOMPARE(f.local->calls.size(), 2);
    }

    void readOnlyModeRefusesPostingAComment()
    {
        McpFixture f;
        // The second argument turns on read-only mode.
        f.configure(false, true);
        const auto refused = f.tool(QStringLiteral("post_comment"), Json{{"id", "t1"}, {"text", "Hi"}});
        QVERIFY(refused.isError);
        QCOMPARE(jsonString(refused.value["error"]),
                 QStringLiteral("Tool \"post_comment\" is disabled because MCP read-only mode is enabled."));
        // Has to be checked before the next tool runs, since reading comments records a call of
        // its own.
        QVERIFY(f.local->calls.isEmpty());
        // Reading comments stays available.
        QVERIFY(!f.tool(QStringLiteral("get_comments"), Json{{"id", "t1"}}).isError);
    }

    void likingAComment()
    {
        StationPlugFixture f;
        // Without "liked" the tool likes. The comment id is trimmed both in the answer and in the
        // parameters sent to the plug-in.
        const auto liked =
            f.tool(QStringLiteral("like_comment"), Json{{"source", "plug"}, {"id", "t1"}, {"commentId", " c1 "}});
        QCOMPARE(dumped(liked.value), QStringLiteral(R"({"ok":true,"commentId":"c1","liked":true})"));
        QCOMPARE(f.plug->rawCalls.size(), 1);
        QCOMPARE(f.plug->rawCalls[0].op, QStringLiteral("likeComment"));
        // The tool's "liked" is named "on" in the raw operation. For local, the recorded calls
        // further down spell the same flag as "on" or "off".
        QCOMPARE(dumped(f.plug->rawCalls[0].params), QStringLiteral(R"({"id":"t1","commentId":"c1","on":true})"));

        const auto unliked =
            f.tool(QStringLiteral("like_comment"), Json{{"id", "t1"}, {"commentId", "c1"}, {"liked", false}});
        QCOMPARE(dumped(unliked.value), QStringLiteral(R"({"ok":true,"commentId":"c1","liked":false})"));
        // A text is no flag: it likes.
        f.tool(QStringLiteral("like_comment"), Json{{"id", "t1"}, {"commentId", "c2"}, {"liked", "false"}});
        QCOMPARE(f.local->calls, (QStringList{"likeComment t1 c1 off", "likeComment t1 c2 on"}));

        const auto missing = f.tool(QStringLiteral("like_comment"), Json{{"id", "t1"}});
        QCOMPARE(jsonString(missing.value["error"]), QStringLiteral("commentId is required."));
        QCOMPARE(f.local->calls.size(), 2);
    }

    // ---- Sources ------------------------------------------------------------------------

    void sourcesAreListedWithAccountsAndSortedOperations()
    {
        StationPlugFixture f;
        // The operations are given out of order and a QSet has no fixed order anyway, so the tool
        // has to sort them for the list to be stable: album, home, search.
        auto lean = std::make_shared<FakeSource>(QStringLiteral("lean"), QSet<QString>{"search", "home", "album"});
        internals(*f.app).sources.add(lean);
        // An entry in the accounts is what makes a source count as logged in. The other two
        // sources have none, so for local the flag is false and the account key is missing.
        internals(*f.app).accounts.insert(QStringLiteral("lean"),
                                          Account{QStringLiteral("u1"), QStringLiteral("Ann"), {}});
        // Sets the active source directly, without the effects of a real switch. Both
        // "activeSource" and the "active" flag of each entry follow it.
        internals(*f.app)._sourceId = QStringLiteral("lean");

        const Json answer = f.tool(QStringLiteral("list_sources")).value;
        QCOMPARE(jsonString(answer["activeSource"]), QStringLiteral("lean"));
        QCOMPARE(answer["sources"].size(), size_t(3));
        // The list keeps the order of registration: local from the base fixture, plug from the
        // derived one, then lean. The checks by index depend on that.
        QCOMPARE(jsonString(answer["sources"][0]["name"]), l10n::L().sourceLocal());
        QCOMPARE(jsonString(answer["sources"][1]["id"]), QStringLiteral("plug"));
        QCOMPARE(answer["sources"][1]["ops"].size(), size_t(allSourceOps().size()));
        QCOMPARE(dumped(answer["sources"][2]),
                 QStringLiteral(R"({"id":"lean","name":"lean music","active":true,"loggedIn":true,)"
                                R"("account":{"id":"u1","name":"Ann"},"ops":["album","home","search"]})"));
        QVERIFY(!answer["sources"][0]["active"].get<bool>());
        QVERIFY(!answer["sources"][0]["loggedIn"].get<bool>());
        QVERIFY(!answer["sources"][0].contains("account"));
    }

    void switchingTheSource()
    {
        StationPlugFixture f;
        // A filled queue and an open view give the switch something to reset. Without them the
        // checks after the real switch would pass even if it did nothing.
        f.queueOf({"a", "b"}, QStringLiteral("local"));
        internals(*f.app).nowPlayingOpen = true;

        // The active source changes nothing.
        QCOMPARE(dumped(f.tool(QStringLiteral("switch_source"), Json{{"source", "local"}}).value),
                 QStringLiteral(R"({"ok":true,"activeSource":"local"})"));
        QCOMPARE(idsOf(f.app->queue()), (QStringList{"a", "b"}));
        QVERIFY(f.app->nowPlayingOpen());

        // The padded id is trimmed before the lookup. A real switch empties the queue, closes the
        // view, moves to the start page and stores the choice in the preferences.
        QCOMPARE(dumped(f.tool(QStringLiteral("switch_source"), Json{{"source", " plug "}}).value),
                 QStringLiteral(R"({"ok":true,"activeSource":"plug"})"));
        QVERIFY(f.app->queue().isEmpty());
        QVERIFY(!f.app->nowPlayingOpen());
        QCOMPARE(f.app->path(), QStringLiteral("/home"));  // the plug-in's start page
        QCOMPARE(jsonString(AppState::_prefs()["source"]), QStringLiteral("plug"));
    }

    void unknownSourcesAreRefused_data()
    {
        // The message quotes the id after trimming. A blank, a missing and a non-text value all
        // end up as the empty id, so they share one message and none of them falls back to the
        // active source.
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("not registered") << R"({"source":" ghost "})"
                                        << "Unknown music source: \"ghost\".";
        QTest::newRow("blank") << R"({"source":"  "})"
                               << "Unknown music source: \"\".";
        QTest::newRow("missing") << R"({})"
                                 << "Unknown music source: \"\".";
        QTest::newRow("not a text") << R"({"source":7})"
                                    << "Unknown music source: \"\".";
    }
    void unknownSourcesAreRefused()
    {
        QFETCH(QString, arguments);
        StationPlugFixture f;
        const auto answer = f.tool(QStringLiteral("switch_source"), parsedJson(arguments));
        QVERIFY(answer.isError);
        QTEST(jsonString(answer.value["error"]), "error");
        // A refused switch leaves the active source as it was.
        QCOMPARE(f.app->sourceId(), QStringLiteral("local"));
    }

    void rescanningReplacesTheLocalSource()
    {
        McpFixture f;
        const QString folder = f.home.path() + QStringLiteral("/music");
        for (int i = 1; i <= 2; ++i) {
            // The two files share artist and track number and differ in title and album, so the
            // scan must find two albums, which is the count the tool answers with.
            fixture::Tags tags;
            tags.title = QStringLiteral("Song %1").arg(i);
            tags.artists = {QStringLiteral("Singer")};
            tags.album = QStringLiteral("Record %1").arg(i);
            tags.track = 1;
            QVERIFY(fixture::writeAudio(folder + QStringLiteral("/%1.mp3").arg(i), tags));
        }
        internals(*f.app)._musicFolders = QStringList{folder};

        QCOMPARE(dumped(f.tool(QStringLiteral("rescan_local_library")).value),
                 QStringLiteral(R"({"ok":true,"albumsCount":2})"));
        // The fixture starts with a fake under the id "local". The cast gives null for any other
        // type, so this passes only once the rescan has put a real LocalSource in its place.
        QVERIFY(std::dynamic_pointer_cast<LocalSource>(f.app->sources().get(QStringLiteral("local"))));
        // The tool answers after the scan has ended, so the flag must already be down.
        QVERIFY(!f.app->scanning());

        // No music is no error either.
        QVERIFY(QDir(folder).removeRecursively());
        QCOMPARE(dumped(f.tool(QStringLiteral("rescan_local_library")).value),
                 QStringLiteral(R"({"ok":true,"albumsCount":0})"));
    }

    // ---- Navigation ---------------------------------------------------------------------

    void navigation_data()
    {
        // Each row starts on /library/albums with the view's tab at "similar", set by
        // navigation(). An expected answer that shows these values therefore means that the
        // argument changed nothing.
        QTest::addColumn<QString>("active");
        QTest::addColumn<bool>("openBefore");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("expected");
        // Going to a page closes an open view when the arguments don't mention it. The tab is
        // still stored for the next time the view opens.
        QTest::newRow("settings with the queue tab")
            << "local" << true << R"({"tab":"settings","npTab":"queue"})"
            << R"({"ok":true,"path":"/settings","nowPlaying":false,"npTab":"queue"})";
        // Opening the view with a tab it doesn't know falls back to lyrics, not to the tab it had
        // before.
        QTest::newRow("now playing on an unknown tab")
            << "local" << false << R"({"nowPlaying":true,"npTab":"karaoke"})"
            << R"({"ok":true,"path":"/library/albums","nowPlaying":true,"npTab":"lyrics"})";
        // An explicit nowPlaying of true wins over the closing that a change of page brings, so
        // page and view are both set by one call.
        QTest::newRow("now playing on comments, from a tab")
            << "plug" << false << R"({"tab":"discover","nowPlaying":true,"npTab":"comments"})"
            << R"({"ok":true,"path":"/discover","nowPlaying":true,"npTab":"comments"})";
        // An unknown tab is ignored as a whole: the page stays, and so does the open view. The
        // next row shows that an empty tab likewise gives way to the route.
        QTest::newRow("an unknown tab")
            << "local" << true << R"({"tab":"profile"})"
            << R"({"ok":true,"path":"/library/albums","nowPlaying":true,"npTab":"similar"})";
        QTest::newRow("a route") << "local" << true << R"({"route":"/profile","tab":""})"
                                 << R"({"ok":true,"path":"/profile","nowPlaying":false,"npTab":"similar"})";
        QTest::newRow("a tab wins over a route")
            << "local" << false << R"({"route":"/profile","tab":"search"})"
            << R"({"ok":true,"path":"/search","nowPlaying":false,"npTab":"similar"})";
        // The page behind "home" depends on the active source: plug has a home page, while the
        // same argument leads to /library/albums for local in the next row.
        QTest::newRow("home of a source with a home")
            << "plug" << false << R"({"tab":"home"})"
            << R"({"ok":true,"path":"/home","nowPlaying":false,"npTab":"similar"})";
        QTest::newRow("home of the local library")
            << "local" << false << R"({"tab":"home","npTab":"similar"})"
            << R"({"ok":true,"path":"/library/albums","nowPlaying":false,"npTab":"similar"})";
        // The library was already the current page, and the open view stays open, unlike with
        // settings above.
        QTest::newRow("library keeps the view open")
            << "plug" << true << R"({"tab":"library"})"
            << R"({"ok":true,"path":"/library/albums","nowPlaying":true,"npTab":"similar"})";
        // Closing keeps the view's tab.
        QTest::newRow("closing the view")
            << "local" << true << R"({"nowPlaying":false,"npTab":"lyrics"})"
            << R"({"ok":true,"path":"/library/albums","nowPlaying":false,"npTab":"similar"})";
        QTest::newRow("a text is no flag")
            << "local" << true << R"({"nowPlaying":"false"})"
            << R"({"ok":true,"path":"/library/albums","nowPlaying":true,"npTab":"similar"})";
        // Malformed routes go through as they are; the page host falls back for them.
        QTest::newRow("a malformed item route")
            << "local" << true << R"({"route":"/album/%zz%E0%A4"})"
            << R"({"ok":true,"path":"/album/%zz%E0%A4","nowPlaying":false,"npTab":"similar"})";
        QTest::newRow("a remote route without an id")
            << "plug" << false << R"({"route":"/artist/@"})"
            << R"({"ok":true,"path":"/artist/@","nowPlaying":false,"npTab":"similar"})";
        // Only the outer spaces are trimmed. The NUL is no space, so it ends the trimming and
        // keeps the space before it. The expected text is an ordinary literal, where the backslash
        // of the JSON escape has to be doubled.
        QTest::newRow("no leading slash") << "local" << false << R"({"route":"  ../../etc \u0000 "})"
                                          << "{\"ok\":true,\"path\":\"../../etc \\u0000\",\"nowPlaying\":false,"
                                             "\"npTab\":\"similar\"}";
    }
    void navigation()
    {
        QFETCH(QString, active);
        QFETCH(bool, openBefore);
        QFETCH(QString, arguments);
        QFETCH(QString, expected);
        StationPlugFixture f;
        // Written directly, so that no switch or navigation adds effects of its own. The single
        // entry in the back stack is the current page.
        internals(*f.app)._sourceId = active;
        internals(*f.app).backStack = {QStringLiteral("/library/albums")};
        internals(*f.app).nowPlayingOpen = openBefore;
        internals(*f.app).npTab = NpTab::similar;

        const auto answer = f.tool(QStringLiteral("navigate_to"), parsedJson(arguments));
        QVERIFY(!answer.isError);
        QCOMPARE(dumped(answer.value), expected);
        // The answer could report a path without going there; this compares it with the state
        // itself.
        QCOMPARE(f.app->path(), jsonString(answer.value["path"]));
    }

    // ---- Discovery with only the local library ------------------------------------------

    void onlyTheLocalLibraryOffersNineLazyTools()
    {
        McpFixture f;
        // The real local source over an empty folder stands in for the fake one.
        const QString folder = f.home.path() + QStringLiteral("/empty");
        QVERIFY(QDir().mkpath(folder));
        // The folder must be set before the library is loaded, because the load reads it.
        // waitTask() then holds the test until the real source has replaced the fake.
        internals(*f.app)._musicFolders = QStringList{folder};
        waitTask(f.app->loadLibrary());
        QVERIFY(std::dynamic_pointer_cast<LocalSource>(f.app->sources().get(QStringLiteral("local"))));
        // With no other source registered, the tools for stations, dislikes and comments have
        // nothing that offers their operations and must be missing from the names below.
        QCOMPARE(f.app->sources().all().size(), qsizetype(1));
        f.configure(true, false);

        const auto found = f.tool(QStringLiteral("mlv_discover_tools"), Json{{"includeSchema", false}});
        QVERIFY(!found.isError);
        // The counts add up to the match count checked next: 1 + 1 + 3 + 3 + 1 = 9.
        QCOMPARE(dumped(found.value["categories"]),
                 QStringLiteral(R"({"lyrics":1,"library":1,"discovery":3,"sources":3,"navigation":1})"));
        QCOMPARE(found.value["matchedCount"].get<int>(), 9);
        QStringList names;
        for (const Json& tool : found.value["tools"]) names << jsonString(tool["name"]);
        QCOMPARE(names, (QStringList{"get_lyrics", "get_source_library", "get_album", "get_artist", "get_home",
                                     "list_sources", "switch_source", "rescan_local_library", "navigate_to"}));
        // Index 7 counts from zero in the list of names above, so a change in that order shows up
        // here too. With includeSchema off an entry has only name, category and description.
        QCOMPARE(dumped(found.value["tools"][7]),
                 QStringLiteral(R"({"name":"rescan_local_library","category":"sources",)"
                                R"("description":"Rescan local music folders to refresh the local library."})"));
    }

    void schemasOfTheNineTools()
    {
        McpFixture f;
        f.configure(false, false);
        const Json answer = f.request("tools/list");
        // Keyed by tool name, so the order of the listing doesn't matter. A tool that is not
        // listed gives an empty text and fails its comparison.
        QHash<QString, QString> schemas;
        for (const Json& tool : answer["result"]["tools"])
            schemas[jsonString(tool["name"])] = dumped(tool["inputSchema"]);
        QCOMPARE(schemas[QStringLiteral("start_station")],
                 QStringLiteral(R"({"type":"object","properties":{"source":{"type":"string"},)"
                                R"("id":{"type":"string","description":"Station ID."},)"
                                R"("name":{"type":"string","description":"Optional display name."},)"
                                R"("seed":{"type":"string","description":"Optional seed track ID."}},)"
                                R"("required":["id"],"additionalProperties":false})"));
        // The limits here are what a client is told. The tool doesn't rely on them: the rows of
        // commentPagesAreCappedWithTheSourcesTotal() send a negative offset and a sort outside
        // this list and still get an answer.
        QCOMPARE(
            schemas[QStringLiteral("get_comments")],
            QStringLiteral(R"({"type":"object","properties":{"source":{"type":"string"},"id":{"type":"string"},)"
                           R"("sort":{"type":"string","enum":["hot","new"],"default":"hot"},)"
                           R"("offset":{"type":"integer","default":0,"minimum":0}},"additionalProperties":false})"));
        // Only the comment id is required; source and track can be left out, as with the other
        // tools that take a track. The default of true matches likingAComment().
        QCOMPARE(schemas[QStringLiteral("like_comment")],
                 QStringLiteral(R"({"type":"object","properties":{"source":{"type":"string"},"id":{"type":"string"},)"
                                R"("commentId":{"type":"string"},"liked":{"type":"boolean","default":true}},)"
                                R"("required":["commentId"],"additionalProperties":false})"));
        QCOMPARE(schemas[QStringLiteral("switch_source")],
                 QStringLiteral(R"({"type":"object","properties":{"source":{"type":"string",)"
                                R"("description":"Target music source ID."}},"required":["source"],)"
                                R"("additionalProperties":false})"));
        QCOMPARE(schemas[QStringLiteral("list_sources")],
                 QStringLiteral(R"({"type":"object","properties":{},"additionalProperties":false})"));
        QCOMPARE(schemas[QStringLiteral("navigate_to")],
                 QStringLiteral(
                     R"({"type":"object","properties":{)"
                     R"("tab":{"type":"string","enum":["home","discover","library","search","settings"]},)"
                     R"("route":{"type":"string","description":"Explicit in-app route (e.g. /settings, /search)."},)"
                     R"("nowPlaying":{"type":"boolean","description":"Open or close the Now Playing view."},)"
                     R"("npTab":{"type":"string","enum":["lyrics","queue","similar","comments"]}},)"
                     R"("additionalProperties":false})"));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so its generated
// moc code has to be included here, after the class.
QTEST_MAIN(TestMcpStationNavTools)
#include "tst_station_nav_tools.moc"

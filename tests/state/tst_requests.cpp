/*
 * Checks the typed requests built by the DataReq makers: how each one describes itself, which
 * source operation its load calls, and what its decoder makes of JSON. For the description and
 * load checks, a table row names a maker, makeRequest turns it into a Made that hides the decoded
 * type, and a FakeSource records the call that the load makes. The decoder checks skip Made and
 * call decode on parsed JSON, mostly through decodeError, which turns a thrown DecodeError into
 * text that can be compared with a row.
 */
#include <QTest>
#include <functional>

#include "state/requests.h"
#include "support/fake_sources.h"
#include "support/json_text.h"
#include "support/task_wait.h"

using namespace std::chrono_literals;

namespace {

// Drops the typed result, so loads of different types all become a Task<void>. Both parameters are
// taken by value because the coroutine frame must own them while the load is suspended; references
// could outlive what they point to.
template <typename T>
QCoro::Task<void> runLoad(typename DataReq<T>::Loader load, std::shared_ptr<Source> source)
{
    co_await load(source);
}

// A request of any decoded type with a way to run its typed load.
struct Made {
    // Held by value as the base type, so typed members such as decode are not kept here; that is
    // why the loader travels separately in load.
    DataReqBase req;
    std::function<QCoro::Task<void>(std::shared_ptr<Source>)> load;
};

template <typename T>
Made made(const DataReq<T>& req)
{
    // The lambda copies the loader because makeRequest passes temporary requests that are gone
    // before load runs. It is not a coroutine itself: it hands copies to runLoad, so the running
    // task does not depend on the lambda's captures.
    return {req, [load = req.load](std::shared_ptr<Source> source) { return runLoad<T>(load, source); }};
}

// Home, profile and hotSearches ignore the argument. Any name not matched above the last line
// falls through to hotSearches, so a new maker needs its own branch before its row means anything.
Made makeRequest(const QString& maker, const QString& argument)
{
    const QString source = QStringLiteral("demo");
    if (maker == "home") return made(DataReq<>::home(source));
    if (maker == "browse") return made(DataReq<>::browse(source, argument));
    if (maker == "artist") return made(DataReq<>::artist(source, argument));
    if (maker == "album") return made(DataReq<>::album(source, argument));
    if (maker == "playlist") return made(DataReq<>::playlist(source, argument));
    if (maker == "lyrics") return made(DataReq<>::lyrics(source, argument));
    if (maker == "similar") return made(DataReq<>::similar(source, argument));
    if (maker == "profile") return made(DataReq<>::profile(source));
    return made(DataReq<>::hotSearches(source));
}

// Rounds towards zero, so 1500 ms gives 1. The qint64 result matches the column type, which QTEST
// needs to be the same as that of the value it compares.
qint64 seconds(std::chrono::milliseconds duration)
{
    return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
}

// An empty result means that decoding succeeded, which lets a row with an empty error column stand
// for accepted input. Exceptions other than DecodeError pass through to the caller.
template <typename T>
QString decodeError(const DataReq<T>& req, const Json& raw)
{
    try {
        req.decode(raw);
    } catch (const DecodeError& error) {
        return error.text();
    }
    return {};
}

}  // namespace

class TestRequests : public QObject {
    Q_OBJECT

private slots:
    void makersDescribeTheirRequests_data()
    {
        // The values in a row must follow this column order and type, hence the LL suffix on the
        // times, which are in seconds: 300 is five minutes and 604800 is seven days. A sourceCall
        // is the operation, a space and the argument, so the space stays even when the argument is
        // empty.
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("params");
        QTest::addColumn<bool>("tag");
        QTest::addColumn<qint64>("staleAfter");
        QTest::addColumn<qint64>("maxAge");
        QTest::addColumn<QString>("sourceCall");

        QTest::newRow("home") << "home"
                              << ""
                              << "home"
                              << "home"
                              << "{}" << false << 300LL << 604800LL << "home ";
        // With an empty page the key is plain "browse" without a slash, yet params still carry the
        // empty page member.
        QTest::newRow("browse, first page") << "browse"
                                            << ""
                                            << "browse"
                                            << "browse"
                                            << R"({"page":""})" << false << 600LL << 259200LL << "browse ";
        // The slash inside the argument goes into the key unescaped, giving "browse/new/2".
        QTest::newRow("browse, named page") << "browse"
                                            << "new/2"
                                            << "browse/new/2"
                                            << "browse"
                                            << R"({"page":"new/2"})" << false << 600LL << 259200LL << "browse new/2";
        QTest::newRow("artist") << "artist"
                                << "a 1"
                                << "artist/a 1"
                                << "artist"
                                << R"({"id":"a 1"})" << false << 3600LL << 1209600LL << "artist a 1";
        QTest::newRow("album") << "album"
                               << "42"
                               << "album/42"
                               << "album"
                               << R"({"id":"42"})" << false << 86400LL << 2592000LL << "album 42";
        QTest::newRow("playlist") << "playlist"
                                  << "p/9"
                                  << "playlist/p/9"
                                  << "playlist"
                                  << R"({"id":"p/9"})" << false << 600LL << 604800LL << "playlist p/9";
        // The one row where staleAfter (3650 days) is longer than maxAge (90 days).
        QTest::newRow("lyrics") << "lyrics"
                                << "t1"
                                << "lyrics/t1"
                                << "lyrics"
                                << R"({"id":"t1"})" << false << 315360000LL << 7776000LL << "lyrics t1";
        QTest::newRow("similar") << "similar"
                                 << "t1"
                                 << "similar/t1"
                                 << "similar"
                                 << R"({"id":"t1"})" << true << 86400LL << 604800LL << "similar t1";
        QTest::newRow("profile") << "profile"
                                 << ""
                                 << "profile"
                                 << "profile"
                                 << "{}" << false << 0LL << 2592000LL << "profile ";
        QTest::newRow("hot searches") << "hotSearches"
                                      << ""
                                      << "hotSearches"
                                      << "hotSearches"
                                      << "{}" << false << 3600LL << 86400LL << "hotSearches ";
    }
    void makersDescribeTheirRequests()
    {
        QFETCH(QString, maker);
        QFETCH(QString, argument);
        const Made request = makeRequest(maker, argument);
        QCOMPARE(request.req.sourceId, QStringLiteral("demo"));
        QTEST(request.req.key, "key");
        QTEST(request.req.op, "op");
        QTEST(dumped(request.req.params), "params");
        QTEST(request.req.tag, "tag");
        QTEST(seconds(request.req.policy.staleAfter), "staleAfter");
        QTEST(seconds(request.req.policy.maxAge), "maxAge");

        // A source that is not a plug-in is asked through its own operation.
        auto source = std::make_shared<FakeSource>("demo");
        waitTask(request.load(source));
        // value(0) yields an empty string if no call was recorded, so a load that never reaches
        // the source fails the comparison instead of reading past the end of the list.
        QTEST(source->calls.value(0), "sourceCall");
        QCOMPARE(source->calls.size(), 1);
    }

    void objectDecodersRejectOtherShapes_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("error");
        QTest::newRow("null") << "null"
                              << "Type error: expected a JSON object, got null";
        QTest::newRow("list") << "[{}]"
                              << "Type error: expected a JSON object, got array";
        QTest::newRow("text") << R"("x")"
                              << "Type error: expected a JSON object, got string";
        // All six decoders must accept this object although it lacks members they read, such as
        // title or lrc: only the outer shape is checked strictly.
        QTest::newRow("object") << R"({"album":{"name":"A"}})"
                                << "";
    }
    void objectDecodersRejectOtherShapes()
    {
        QFETCH(QString, raw);
        const Json value = json::parse(raw.toUtf8());
        // Browse is left out because it shares its decoder with home, as
        // requestsOfOneKindShareTheirDecoder checks.
        QTEST(decodeError(DataReq<>::album("demo", "1"), value), "error");
        QTEST(decodeError(DataReq<>::home("demo"), value), "error");
        QTEST(decodeError(DataReq<>::artist("demo", "1"), value), "error");
        QTEST(decodeError(DataReq<>::playlist("demo", "1"), value), "error");
        QTEST(decodeError(DataReq<>::lyrics("demo", "1"), value), "error");
        QTEST(decodeError(DataReq<>::profile("demo"), value), "error");
    }

    void objectDecodersReadTheRecords()
    {
        const AlbumPage page =
            DataReq<>::album("demo", "1")
                .decode(json::parse(R"({"album":{"id":"1","name":"Blue"},"tracks":[{"id":"t","name":"One"}]})"));
        QCOMPARE(page.album.name, QStringLiteral("Blue"));
        QCOMPARE(page.tracks.size(), 1);
        QCOMPARE(DataReq<>::home("demo").decode(json::parse(R"({"title":"Today"})")).title, QStringLiteral("Today"));
        QCOMPARE(DataReq<>::lyrics("demo", "t").decode(json::parse(R"({"lrc":"[00:01.00]la"})")).lrc,
                 QStringLiteral("[00:01.00]la"));
    }

    void similarTracksDecodeFromABareList_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("error");
        // Unlike the object decoders, this one takes null as an empty list.
        QTest::newRow("null is no tracks") << "null" << QStringList() << "";
        QTest::newRow("tracks in order") << R"([{"id":"1","name":"A","source":"demo"},{"id":"2","name":"B"}])"
                                         << QStringList{"A", "B"} << "";
        // One bad element rejects the whole list; the valid track before it is not returned.
        QTest::newRow("a non-object element") << R"([{"id":"1","name":"A"},"2"])" << QStringList()
                                              << "Type error: expected a JSON object in the list of tracks, got string";
        QTest::newRow("an object") << R"({"tracks":[]})" << QStringList()
                                   << "Type error: expected a JSON list of tracks, got object";
    }
    void similarTracksDecodeFromABareList()
    {
        QFETCH(QString, raw);
        QFETCH(QStringList, names);
        QFETCH(QString, error);
        const auto req = DataReq<>::similar("demo", "t");
        const Json value = json::parse(raw.toUtf8());
        QCOMPARE(decodeError(req, value), error);
        // Rows that expect an error stop here, since decoding again below would throw.
        if (!error.isEmpty()) return;
        QStringList decoded;
        for (const Track& track : req.decode(value)) decoded << track.name;
        QCOMPARE(decoded, names);
        // Only the first track is checked, as the second one in the raw list names no source.
        if (!names.isEmpty()) QCOMPARE(req.decode(value).first().source, QStringLiteral("demo"));
    }

    void hotSearchesTakeBareWords()
    {
        const QList<HotSearch> words =
            DataReq<>::hotSearches("demo").decode(json::parse(R"(["rain",{"word":"sun","hint":"new"}])"));
        QCOMPARE(words.size(), 2);
        QCOMPARE(words[0].word, QStringLiteral("rain"));
        QCOMPARE(words[0].hint, QString());
        QCOMPARE(words[1].hint, QStringLiteral("new"));
    }

    void requestsOfOneKindShareTheirDecoder()
    {
        const auto a = DataReq<>::album("demo", "1");
        const auto b = DataReq<>::album("other", "1");
        // This needs a decoder type that can be compared with ==, which two std::function objects
        // cannot be.
        QVERIFY(a.decode == b.decode);  // a cached entry decodes once per kind
        // The key leaves out the source, so two sources can share "album/1"; sameData has to tell
        // them apart by sourceId as well.
        QCOMPARE(a.key, b.key);
        QVERIFY(a.sourceId != b.sourceId);
        QVERIFY(!a.sameData(b));
        QVERIFY(a.sameData(DataReq<>::album("demo", "1")));
        QVERIFY(!a.sameData(DataReq<>::album("demo", "2")));
        QVERIFY(DataReq<>::home("demo").decode == DataReq<>::browse("demo", "x").decode);
    }
};

QTEST_MAIN(TestRequests)
#include "tst_requests.moc"

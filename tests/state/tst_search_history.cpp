/*
 * Drives the search history of AppState through remembered queries, remembered hits and the file
 * that holds both. Every test that builds an AppState creates a TempHome before it, since the
 * constructor already reads the history file; content for the loading tests must therefore be
 * written before the state exists. Changes are checked through the getters, the change signal and
 * the file's exact bytes. The last two tests need no state and check how a hit is built from a
 * track and how it is read from JSON.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "state/app_state.h"
#include "support/json_text.h"
#include "support/temp_env.h"
#include "support/test_files.h"

namespace {

// The title has a default because a hit is identified by source, kind and id; tests pass a title
// when they want to show that it does not count.
SearchHit hit(const QString& kind, const QString& id, const QString& title = QStringLiteral("t"))
{
    return SearchHit{kind, QStringLiteral("demo"), id, title, {}, {}, std::nullopt};
}

QStringList hitKeys(const QList<SearchHit>& hits)
{
    QStringList keys;
    for (const SearchHit& h : hits) keys << h.key();
    return keys;
}

// Two artists and an album image, so that a hit made from this track has a joined subtitle and a
// cover to check.
Track sampleTrack()
{
    Track track;
    track.id = "t1";
    track.name = "Song";
    track.source = "demo";
    track.artists = {Artist{"a1", "Ann", {}, false}, Artist{"a2", "Bo", {}, false}};
    track.album.id = "al";
    track.album.imageUrl = "https://img.example/al.jpg";
    return track;
}

}  // namespace

class TestStateSearchHistory : public QObject {
    Q_OBJECT

private slots:
    void queriesAreTrimmedMovedToTheFrontAndLimited()
    {
        TempHome home;
        AppState app;
        QSignalSpy notifications(&app, &AppState::anyAreaChanged);
        // Trimming leaves nothing here, so the query is dropped before anything is notified or
        // written.
        app.rememberQuery("   ");
        QCOMPARE(notifications.size(), 0);
        QVERIFY(!QFile::exists(AppState::_historyPath()));

        app.rememberQuery("  rain  ");
        app.rememberQuery("sun");
        app.rememberQuery("Rain");  // comparison is exact
        app.rememberQuery("rain");
        QCOMPARE(app.searchQueries(), (QStringList{"rain", "Rain", "sun"}));
        // One notification for each accepted call, including the last one, which merely moved
        // "rain" from the third place to the front.
        QCOMPARE(notifications.size(), 4);

        // Twelve new texts are exactly the limit, so they push out all three earlier ones.
        for (int i = 1; i <= 12; ++i) app.rememberQuery(QString::number(i));
        QCOMPARE(app.searchQueries().size(), 12);
        QCOMPARE(app.searchQueries().first(), QStringLiteral("12"));
        QCOMPARE(app.searchQueries().last(), QStringLiteral("1"));  // rain, Rain and sun fell off
        app.dispose();
    }

    void hitsReplaceTheirOlderSelvesAndAreLimited()
    {
        TempHome home;
        AppState app;
        app.rememberHit(hit("track", "1", "old title"));
        app.rememberHit(hit("album", "1"));
        // Same key as the first hit: the entry is replaced and moved to the front, with the newer
        // title.
        app.rememberHit(hit("track", "1", "new title"));
        QCOMPARE(hitKeys(app.searchHits()), (QStringList{"demo:track:1", "demo:album:1"}));
        QCOMPARE(app.searchHits().first().title, QStringLiteral("new title"));

        // Seven more tracks make nine hits against a limit of eight. The oldest is the album,
        // because track 1 was renewed after it.
        for (int i = 2; i <= 8; ++i) app.rememberHit(hit("track", QString::number(i)));
        QCOMPARE(app.searchHits().size(), 8);
        QCOMPARE(app.searchHits().last().key(), QStringLiteral("demo:track:1"));  // the album fell off

        // Forgetting goes by key, so a different title still removes track 5.
        app.forgetHit(hit("track", "5", "any title"));
        QCOMPARE(app.searchHits().size(), 7);
        QVERIFY(!hitKeys(app.searchHits()).contains("demo:track:5"));

        app.rememberQuery("rain");
        app.clearSearchQueries();
        QVERIFY(app.searchQueries().isEmpty());
        QCOMPARE(app.searchHits().size(), 7);
        app.dispose();
    }

    void historyFileHoldsBothLists()
    {
        TempHome home;
        AppState app;
        app.rememberQuery("rain");
        // The empty subtitle and cover, and the missing track, are left out of the JSON expected
        // below.
        app.rememberHit(SearchHit{"artist", "demo", "a1", "Ann", "", "", std::nullopt});
        app.rememberHit(SearchHit::ofTrack(sampleTrack()));
        const QString trackJson = dumped(sampleTrack().toJson());
        // Compares the whole text, so key order and the newest-first order of the hits are part of
        // the format.
        QCOMPARE(
            QString::fromUtf8(fileBytes(AppState::_historyPath())),
            QStringLiteral(R"({"queries":["rain"],"hits":[{"kind":"track","source":"demo","id":"t1","title":"Song",)"
                           R"("sub":"Ann, Bo","cover":"https://img.example/al.jpg","track":%1},)"
                           R"({"kind":"artist","source":"demo","id":"a1","title":"Ann"}]})")
                .arg(trackJson));

        // Built while the first state is still alive, which shows that the file is written when
        // something is remembered and not on dispose.
        AppState reread;
        QCOMPARE(reread.searchQueries(), QStringList{"rain"});
        QCOMPARE(reread.searchHits(), app.searchHits());
        reread.dispose();
        app.dispose();
    }

    void storedListsLoadWithoutLimits()
    {
        TempHome home;
        QStringList queries;
        // The quotes are part of each text because the list is pasted into the JSON as it is.
        for (int i = 0; i < 20; ++i) queries << QStringLiteral("\"q%1\"").arg(i);
        writeBytes(AppState::_historyPath(),
                   QStringLiteral(R"({"queries":[%1,"",7,null],"hits":[{"kind":"track","source":"demo","id":"1",)"
                                  R"("title":"A","track":"not an object"},"junk",{"id":"2"}]})")
                       .arg(queries.join(','))
                       .toUtf8());
        AppState app;
        QCOMPARE(app.searchQueries().size(), 20);  // empty texts and other values are skipped
        // The bare string is skipped, while an object without source and kind stays a hit with
        // those parts empty, hence the key "::2".
        QCOMPARE(hitKeys(app.searchHits()), (QStringList{"demo:track:1", "::2"}));
        // A track of the wrong type costs the hit its track, not its place in the list.
        QVERIFY(!app.searchHits().first().track);
        app.rememberQuery("new");
        // The limit is applied on the next change: 20 loaded plus 1 new are cut to 12.
        QCOMPARE(app.searchQueries().size(), 12);
        QCOMPARE(app.searchQueries().first(), QStringLiteral("new"));
        app.dispose();
    }

    void brokenFilesAreLogged_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("queries");
        QTest::newRow("invalid JSON") << QByteArray("{\"queries\":[") << QStringList();
        QTest::newRow("not an object") << QByteArray("[\"rain\"]") << QStringList();
        QTest::newRow("queries not a list") << QByteArray(R"({"queries":"rain"})") << QStringList();
        // The queries survive although the hits fail, so an error in one list does not discard the
        // other.
        QTest::newRow("a hit with a title that is no text")
            << QByteArray(R"({"queries":["rain"],"hits":[{"kind":"track","id":"1","title":5}]})")
            << QStringList{"rain"};
    }
    void brokenFilesAreLogged()
    {
        QFETCH(QByteArray, file);
        TempHome home;
        writeBytes(AppState::_historyPath(), file);
        // Must be set before the state is built, as loading happens in the constructor. The test
        // also fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^search history: "));
        AppState app;
        QTEST(app.searchQueries(), "queries");
        QVERIFY(app.searchHits().isEmpty());
        app.dispose();
    }

    void aFailedWriteKeepsTheChangeInMemory()
    {
        TempHome home;
        QDir().mkpath(AppState::_historyPath());  // a folder where the file should go
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^search history: .*is not a regular file"));  // the load
        AppState app;
        // A second expectation, for the warning of the write that rememberQuery attempts.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^search history: "));
        app.rememberQuery("rain");
        QCOMPARE(app.searchQueries(), QStringList{"rain"});
        app.dispose();
    }

    void searchHitsOfTracks()
    {
        const SearchHit h = SearchHit::ofTrack(sampleTrack());
        QCOMPARE(h.kind, QStringLiteral("track"));
        QCOMPARE(h.source, QStringLiteral("demo"));
        QCOMPARE(h.id, QStringLiteral("t1"));
        QCOMPARE(h.title, QStringLiteral("Song"));
        QCOMPARE(h.sub, QStringLiteral("Ann, Bo"));
        QCOMPARE(h.cover, QStringLiteral("https://img.example/al.jpg"));
        QCOMPARE(h.track, std::optional<Track>(sampleTrack()));
        QCOMPARE(h.key(), QStringLiteral("demo:track:t1"));
        QCOMPARE(SearchHit::fromJson(h.toJson()), h);
    }

    void searchHitsReadLeniently()
    {
        const SearchHit h = SearchHit::fromJson(Json::parse(R"({"kind":"album","id":"9","sub":null,"extra":1})"));
        QCOMPARE(h, (SearchHit{"album", "", "9", "", "", "", std::nullopt}));
        // Source and title are written even when empty, whereas an empty subtitle or cover is
        // omitted.
        QCOMPARE(dumped(h.toJson()), QStringLiteral(R"({"kind":"album","source":"","id":"9","title":""})"));
        // Missing and null texts are accepted, but a value of another type throws.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, SearchHit::fromJson(Json::parse(R"({"cover":["x"]})")));
    }
};

QTEST_MAIN(TestStateSearchHistory)
#include "tst_search_history.moc"

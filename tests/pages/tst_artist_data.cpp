/*
 * Feeds small JSON records, or an album fetched from a fixture source, to the `remote::` builders
 * and compares the resulting view data with fixed English texts, ids and routes. The formatting
 * and sorting tests are table-driven: Qt Test runs each slot once per row of its `_data` partner.
 * The later tests also run the callbacks the builders put into the data, waiting for the follow
 * tasks and polling for the outcome of a play. The expected texts are English literals, so the
 * locale set before the first test is a precondition for all of them.
 */
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/remote/artist_data.h"
#include "support/fake_sources.h"
#include "support/task_wait.h"
#include "support/toast_recorder.h"
#include "support/view_fixture.h"

// The artist page's data from a source's artist record: release dates and
// kinds as texts, the discography sorted and split, the cards' texts and
// routes, the follow action only where the source has one, and a card's
// play that fetches the album from the source.

namespace {

// The name is derived from the id as "Name " plus id, which `idsOf` relies on to get the id back.
// An empty `released` stands for an undated album, and the default track count is 0.
Json albumJson(const QString& id, const QString& kind, const QString& released, qint64 trackCount = 0)
{
    return Json{{"id", id.toStdString()},
                {"name", ("Name " + id).toStdString()},
                {"kind", kind.toStdString()},
                {"released", released.toStdString()},
                {"trackCount", trackCount}};
}

// Discs are identified through their names: `mid(5)` drops the five characters of "Name ", so
// "Name d" gives "d". Changing the prefix in `albumJson` means changing this offset and the one
// used for `latest`.
QStringList idsOf(const QList<artist::ArtistDisc>& discs)
{
    QStringList names;
    for (const artist::ArtistDisc& d : discs) names << d.name.mid(5);
    return names;
}

}  // namespace

class TestArtistData : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }

    void localDate_data()
    {
        QTest::addColumn<QString>("released");
        QTest::addColumn<QString>("text");
        QTest::newRow("a full date") << "2021-03-04"
                                     << "2021-3-4";
        QTest::newRow("a year") << "2021"
                                << "2021";
        // A month without a day is not shown: anything short of a full year, month and day falls
        // back to the year alone.
        QTest::newRow("a year and a month") << "2021-03"
                                            << "2021";
        QTest::newRow("nothing") << ""
                                 << "";
        // The year counts only at the start of the text, so a year further along gives an empty
        // result.
        QTest::newRow("no leading year") << "spring-2021"
                                         << "";
        QTest::newRow("a day that does not parse") << "2021-03-xx"
                                                   << "2021";
        // The day part here is "04T10:00", which is not a plain number, so the result is the year,
        // as with "xx".
        QTest::newRow("a time after the day") << "2021-03-04T10:00"
                                              << "2021";
    }
    void localDate()
    {
        QFETCH(QString, released);
        QFETCH(QString, text);
        QCOMPARE(remote::_localDate(l10n::L(), released), text);
    }

    void discKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("single") << "single"
                                << "Single";
        QTest::newRow("ep") << "ep"
                            << "EP";
        // Kinds are matched case-sensitively, and whatever does not match becomes an album. The
        // "mixed" discography row depends on this too.
        QTest::newRow("EP in capitals is an album") << "EP"
                                                    << "Album";
        QTest::newRow("compilation") << "compilation"
                                     << "Compilation";
        QTest::newRow("album") << "album"
                               << "Album";
        QTest::newRow("unknown") << "live"
                                 << "Album";
        QTest::newRow("none") << ""
                              << "Album";
    }
    void discKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QCOMPARE(remote::_discKind(l10n::L(), kind), text);
    }

    // Sorted newest first by the release text, undated last; split into
    // albums and singles/EPs; the latest is the newest of any kind.
    void discographyIsSortedAndSplit_data()
    {
        QTest::addColumn<QList<Json>>("albums");
        QTest::addColumn<QStringList>("main");
        QTest::addColumn<QStringList>("singles");
        QTest::addColumn<QString>("latest");
        // Newest first by text the order is b (2023-01-01), d (2021-03-04), a (2021), e (2020), f
        // (2019), c (undated). "2021-03-04" comes before "2021" because the longer text with the
        // same beginning compares greater. Taking out the singles b and f leaves d, a, e, c; e
        // stays with the albums because its kind is "EP" in capitals.
        QTest::newRow("mixed") << QList<Json>{albumJson("a", "album", "2021"), albumJson("b", "single", "2023-01-01"),
                                              albumJson("c", "album", ""),     albumJson("d", "album", "2021-03-04"),
                                              albumJson("e", "EP", "2020"),    albumJson("f", "ep", "2019")}
                               << QStringList{"d", "a", "e", "c"} << QStringList{"b", "f"} << "b";
        QTest::newRow("only singles and EPs")
            << QList<Json>{albumJson("a", "single", "2020"), albumJson("b", "ep", "2024-06-07")} << QStringList{}
            << QStringList{"b", "a"} << "b";
        QTest::newRow("none") << QList<Json>{} << QStringList{} << QStringList{} << "";
    }
    void discographyIsSortedAndSplit()
    {
        QFETCH(QList<Json>, albums);
        QFETCH(QStringList, main);
        QFETCH(QStringList, singles);
        QFETCH(QString, latest);
        auto source = std::make_shared<FakeSource>(QStringLiteral("src"));
        // Starting from an explicit array makes the "none" row pass an empty list rather than a
        // JSON null.
        Json list = Json::array();
        for (const Json& album : albums) list.push_back(album);
        const ArtistPage page =
            ArtistPage::fromJson(Json{{"artist", {{"id", "ar"}, {"name", "Ar"}}}, {"albums", list}});
        const artist::ArtistData data = remote::_artistData(l10n::L(), source, page);
        // Both groups are present even when they have no releases, so the fixed indexes 0 and 1
        // below hold for every row.
        QCOMPARE(data.groups.size(), 2);
        QCOMPARE(data.groups[0].first, QStringLiteral("Albums"));
        QCOMPARE(data.groups[1].first, QStringLiteral("Singles & EPs"));
        QCOMPARE(idsOf(data.groups[0].second), main);
        QCOMPARE(idsOf(data.groups[1].second), singles);
        // `latest` may be unset; that case is compared as an empty string, which is what the
        // "none" row expects.
        QCOMPARE(data.latest ? data.latest->name.mid(5) : QString(), latest);
    }

    // A card's texts and routes, the artist's fields, the similar artists'
    // routes, and the tracks as the source's view tracks.
    void cardsAndFields()
    {
        auto source = std::make_shared<FakeSource>(QStringLiteral("src"));
        const ArtistPage page = ArtistPage::fromJson(
            Json{{"artist", {{"id", "ar"}, {"name", "Ar"}, {"imageUrl", "http://img/ar"}, {"following", true}}},
                 {"tracks", Json::array({Json{{"id", "t1"}, {"name", "One"}}})},
                 {"albums", Json::array({albumJson("x/y", "single", "2021-03-04", 1), albumJson("z", "album", "", 0)})},
                 {"related", Json::array({Json{{"id", "r@1"}, {"name", "Rel"}, {"imageUrl", "http://img/r"}}})}});
        const artist::ArtistData data = remote::_artistData(l10n::L(), source, page);
        QCOMPARE(data.name, QStringLiteral("Ar"));
        QCOMPARE(data.imageUrl, QStringLiteral("http://img/ar"));
        QVERIFY(data.following);
        QCOMPARE(data.hotTracks.size(), 1);
        // The JSON track names no source, so this id must come from the source handed to
        // `_artistData`.
        QCOMPARE(data.hotTracks[0].track->source, QStringLiteral("src"));

        const artist::ArtistDisc single = data.groups[1].second[0];
        // Ids are percent-encoded in routes: the slash of "x/y" becomes %2F and the at sign of
        // "r@1" becomes %40, so neither can be taken for the route's own separators.
        QCOMPARE(single.route, QStringLiteral("/album/@src/x%2Fy"));
        QCOMPARE(single.kind, QStringLiteral("Single"));
        QCOMPARE(single.date, QStringLiteral("2021-3-4"));
        QCOMPARE(single.year, QStringLiteral("2021"));
        QCOMPARE(single.count, QStringLiteral("1 tracks"));
        const artist::ArtistDisc undated = data.groups[0].second[0];
        QCOMPARE(undated.year, QString());
        QCOMPARE(undated.date, QString());
        // A track count of 0 gives an empty text rather than "0 tracks".
        QCOMPARE(undated.count, QString());

        QCOMPARE(data.related.size(), 1);
        QCOMPARE(data.related[0].name, QStringLiteral("Rel"));
        QCOMPARE(data.related[0].cover, QStringLiteral("http://img/r"));
        QCOMPARE(data.related[0].route, QStringLiteral("/artist/@src/r%401"));
    }

    // The follow action exists only where the source can follow, and calls
    // the source with the artist and the wanted state.
    void followOnlyWhereTheSourceCan()
    {
        const ArtistPage page = ArtistPage::fromJson(Json{{"artist", {{"id", "ar-1"}, {"name", "Ar"}}}});
        // This source is limited to the "artist" operation, so `onFollow` has to stay empty.
        auto plain = std::make_shared<FakeSource>(QStringLiteral("plain"), QSet<QString>{QStringLiteral("artist")});
        QVERIFY(!remote::_artistData(l10n::L(), plain, page).onFollow);

        ViewFixture fixture;
        const artist::ArtistData data = remote::_artistData(l10n::L(), fixture.source, page);
        QVERIFY(data.onFollow);
        // Each task is finished before the next starts, which fixes the order of the recorded
        // calls compared below.
        waitTask(data.onFollow(true));
        waitTask(data.onFollow(false));
        QCOMPARE(fixture.source->calls.filter(QStringLiteral("followArtist")),
                 (QStringList{"followArtist ar-1 on", "followArtist ar-1 off"}));
    }

    // A card's play fetches the album from the source and plays its tracks
    // under the album's name; a failure leaves the queue and says so.
    void playingACardFetchesTheAlbum()
    {
        FixtureApp app;
        ToastRecorder recorder;
        // Fetched directly to supply both the card's album record and the tracks the queue is
        // expected to hold.
        const ::AlbumPage harbour = waitTask(app.fixture.source->album(QStringLiteral("al-harbour")));
        const artist::ArtistDisc card = remote::_discCard(l10n::L(), app.fixture.source, harbour.album);
        card.onPlay(*app);
        // `onPlay` is not waited for here, so the queue is polled until the fetched tracks arrive.
        QTRY_COMPARE(app->queue().size(), harbour.tracks.size());
        QCOMPARE(app->queueName(), QStringLiteral("Harbour Lights"));
        QCOMPARE(app->track().name, harbour.tracks[0].name);
        QVERIFY(recorder.texts.isEmpty());

        // Only the id changes, so the card still builds normally and the failure comes when
        // playing fetches the album.
        Album missing = harbour.album;
        missing.id = QStringLiteral("al-nowhere");
        const artist::ArtistDisc broken = remote::_discCard(l10n::L(), app.fixture.source, missing);
        broken.onPlay(*app);
        // Waiting for the toast comes first: the queue already has the expected size, so checking
        // it earlier would pass before the fetch had failed.
        QTRY_COMPARE(recorder.texts, QStringList{"Could not play this album, try again later"});
        QCOMPARE(app->queue().size(), harbour.tracks.size());
    }
};

// The class with `Q_OBJECT` is defined in this .cpp, so its moc output is included after it.
QTEST_MAIN(TestArtistData)
#include "tst_artist_data.moc"

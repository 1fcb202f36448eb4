/*
 * Checks how a domain track becomes a data::Track entry, along with the time text, the album year
 * and the choice of cover image. Most cases are table driven: a slot ending in _data fills rows,
 * and QtTest runs the slot of the same name once per row, which fetches the columns by name.
 * Tracks start in domainTrack, get the field under test and pass through data::Track::of before
 * anything is compared. The slots share no state, so their order does not matter.
 */
#include <QTest>

#include "state/data.h"

namespace {

::Track domainTrack(const QString& source, const QString& id, const QString& name = QStringLiteral("Song"))
{
    ::Track track;
    track.source = source;
    track.id = id;
    track.name = name;
    return track;
}

}  // namespace

class TestData : public QObject {
    Q_OBJECT

private slots:
    void fmtTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0:00");
        QTest::newRow("just under a minute") << 59.4 << QStringLiteral("0:59");
        // Rounding comes before the split into minutes: 59.5 becomes 60 whole seconds and then
        // 1:00. Splitting first would give 0:60.
        QTest::newRow("half rounds up") << 59.5 << QStringLiteral("1:00");
        QTest::newRow("minutes and seconds") << 215.4 << QStringLiteral("3:35");
        // 3725 = 62 * 60 + 5. Minutes simply grow past 59, since the text has no hour part.
        QTest::newRow("no hour part") << 3725.0 << QStringLiteral("62:05");
        // The seconds part is wrapped into 0 to 59, so -5 gives 55, and the minutes show 0 without
        // a sign.
        QTest::newRow("rest is never negative") << -5.0 << QStringLiteral("0:55");
        // NaN has no integer value, so it needs its own answer instead of a conversion.
        QTest::newRow("not a number") << qQNaN() << QStringLiteral("0:00");
    }

    void fmtTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(data::fmtTime(seconds), text);
    }

    void trackOfTakesTheDomainTracksFields()
    {
        ::Track track = domainTrack(QStringLiteral("local"), QStringLiteral("7"), QStringLiteral("Blue"));
        // Only the names reach the entry's artist text, joined with a comma and a space. The ids
        // stay in the domain track.
        track.artists = {Artist{QStringLiteral("a1"), QStringLiteral("Ann"), {}, false},
                         Artist{QStringLiteral("a2"), QStringLiteral("Bo"), {}, false}};
        track.album.name = QStringLiteral("Sea");
        track.album.imageUrl = QStringLiteral("https://img/sea.jpg");
        // Milliseconds: 215400 is 215.4 s, which rounds to 215 and reads 3:35, because 3 * 60 + 35
        // = 215.
        track.duration = 215400;

        const data::Track entry = data::Track::of(track);
        QCOMPARE(entry.name, QStringLiteral("Blue"));
        QCOMPARE(entry.artists, QStringLiteral("Ann, Bo"));
        QCOMPARE(entry.album, QStringLiteral("Sea"));
        QCOMPARE(entry.imageUrl, QStringLiteral("https://img/sea.jpg"));
        QCOMPARE(entry.seconds, 215);
        QCOMPARE(entry.dur(), QStringLiteral("3:35"));
        QCOMPARE(entry.flag, false);
        // The entry keeps the whole domain track, not just the copied fields. The expected value
        // is wrapped so that both sides are optionals.
        QCOMPARE(entry.track, std::optional<::Track>(track));
        QCOMPARE(entry.key(), QStringLiteral("local:7"));
    }

    void secondsRoundHalvesAwayFromZero_data()
    {
        // The rows below wrap their numbers in qint64, because QtTest requires each value to have
        // exactly its column's type.
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("0 ms") << qint64(0) << qint64(0);
        QTest::newRow("1499 ms") << qint64(1499) << qint64(1);
        QTest::newRow("1500 ms") << qint64(1500) << qint64(2);
        // This row tells the rounding modes apart: half away from zero gives 3, half to even would
        // give 2. For 1500 ms both give 2.
        QTest::newRow("2500 ms") << qint64(2500) << qint64(3);
    }

    void secondsRoundHalvesAwayFromZero()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(qint64, seconds);
        ::Track track = domainTrack(QStringLiteral("s"), QStringLiteral("1"));
        track.duration = milliseconds;
        QCOMPARE(data::Track::of(track).seconds, seconds);
    }

    void addedIsReadAsLocalTime_data()
    {
        QTest::addColumn<QString>("added");
        QTest::addColumn<QDateTime>("expected");  // invalid: no added time
        // The instant shared by most rows. The offset rows say 12:00 at +02:00, which is 10:00
        // UTC.
        const QDateTime utc(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
        QTest::newRow("empty") << QString() << QDateTime();
        QTest::newRow("not a date") << QStringLiteral("yesterday") << QDateTime();
        QTest::newRow("utc") << QStringLiteral("2024-03-01T10:00:00Z") << utc;
        QTest::newRow("offset") << QStringLiteral("2024-03-01T12:00:00+02:00") << utc;
        QTest::newRow("milliseconds") << QStringLiteral("2024-03-01T10:00:00.250Z") << utc.addMSecs(250);
        QTest::newRow("no zone is local")
            << QStringLiteral("2024-03-01 10:00:00") << QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::LocalTime);
        // A year without month and day gives no added time, rather than the first of January.
        QTest::newRow("a bare year") << QStringLiteral("2024") << QDateTime();
        // Eight digits are a date alone, read as midnight in local time.
        QTest::newRow("compact date") << QStringLiteral("20240301")
                                      << QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime);
        QTest::newRow("compact utc") << QStringLiteral("20240301T100000Z") << utc;
        QTest::newRow("compact offset") << QStringLiteral("20240301T120000+0200") << utc;
        QTest::newRow("compact hour offset") << QStringLiteral("20240301T120000+02") << utc;
        QTest::newRow("compact without seconds") << QStringLiteral("20240301T1000Z") << utc;
        QTest::newRow("compact milliseconds") << QStringLiteral("20240301T100000.250Z") << utc.addMSecs(250);
        QTest::newRow("compact, no zone is local")
            << QStringLiteral("20240301T100000") << QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::LocalTime);
        QTest::newRow("compact, no such month") << QStringLiteral("20241301") << QDateTime();
        // One digit too many must reject the whole text. Reading the first eight and ignoring the
        // rest would give 1 March 2024.
        QTest::newRow("nine digits") << QStringLiteral("202403011") << QDateTime();
    }

    void addedIsReadAsLocalTime()
    {
        QFETCH(QString, added);
        QFETCH(QDateTime, expected);
        ::Track track = domainTrack(QStringLiteral("s"), QStringLiteral("1"));
        track.added = added;
        const std::optional<QDateTime> parsed = data::Track::of(track).added;
        // An invalid expected time stands for an empty optional, so presence is compared before
        // any value.
        QCOMPARE(parsed.has_value(), expected.isValid());
        // Rows without a time end here, since dereferencing an empty optional is undefined.
        if (!parsed) return;
        // QDateTime's equality compares instants and ignores the time spec, so the conversion to
        // local time needs a check of its own.
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        // Because instants are compared, the UTC expectations hold in whatever time zone the test
        // runs.
        QCOMPARE(*parsed, expected);
    }

    void keys()
    {
        // Same source and id: same key, whatever else differs.
        ::Track one = domainTrack(QStringLiteral("plex"), QStringLiteral("42"), QStringLiteral("One"));
        ::Track other = domainTrack(QStringLiteral("plex"), QStringLiteral("42"), QStringLiteral("Other"));
        other.duration = 1000;
        QCOMPARE(data::Track::of(one).key(), data::Track::of(other).key());
        // The same id in another source is another track, so the source must be part of the key.
        QVERIFY(data::Track::of(one).key() !=
                data::Track::of(domainTrack(QStringLiteral("emby"), QStringLiteral("42"))).key());

        // Without a domain track: name, artists and the flag.
        QCOMPARE(data::Track().key(), QStringLiteral("||false"));
        data::Track loose;
        loose.name = QStringLiteral("N");
        loose.artists = QStringLiteral("A, B");
        loose.flag = true;
        QCOMPARE(loose.key(), QStringLiteral("N|A, B|true"));
        // An entry built from nothing has zero seconds, not an uninitialised number.
        QCOMPARE(data::Track().dur(), QStringLiteral("0:00"));
    }

    void withReleasedFillsOnlyAnUnknownYear_data()
    {
        QTest::addColumn<qint64>("year");
        QTest::addColumn<qint64>("expectedYear");
        QTest::newRow("known year stays") << qint64(2001) << qint64(2001);
        QTest::newRow("unknown year is taken") << qint64(0) << qint64(1999);
        // Zero and every negative year count as unknown, so the year of the release date, 1999, is
        // taken.
        QTest::newRow("negative year is unknown") << qint64(-1) << qint64(1999);
    }

    void withReleasedFillsOnlyAnUnknownYear()
    {
        QFETCH(qint64, year);
        QFETCH(qint64, expectedYear);
        data::Album album;
        album.id = QStringLiteral("@plex/9");
        album.name = QStringLiteral("Rise");
        album.year = year;
        // An unrelated field with a value of its own, so that losing it in the copy would show
        // below.
        album.spineWidth = 48;
        const QDateTime released(QDate(1999, 6, 15), QTime(0, 0), Qt::LocalTime);

        const data::Album updated = album.withReleased(released);
        QCOMPARE(updated.released, std::optional<QDateTime>(released));
        QCOMPARE(updated.year, expectedYear);
        // With the two fields that may change put back, the copy must equal the original. This
        // catches a change to any other field that the comparison covers.
        data::Album rest = updated;
        rest.released = album.released;
        rest.year = album.year;
        QCOMPARE(rest, album);
    }

    void coverImageSources_data()
    {
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("location");
        QTest::newRow("http") << QStringLiteral("http://h/a.jpg") << true << QStringLiteral("http://h/a.jpg");
        QTest::newRow("https") << QStringLiteral("https://h/a.jpg?s=1") << true
                               << QStringLiteral("https://h/a.jpg?s=1");
        // The scheme is matched by case, so this text is kept unchanged as a file path.
        QTest::newRow("upper-case scheme is a path")
            << QStringLiteral("HTTP://h/a.jpg") << false << QStringLiteral("HTTP://h/a.jpg");
        // A file URI loses its scheme and is percent-decoded: a%20b becomes "a b".
        QTest::newRow("file uri") << QStringLiteral("file:///music/a%20b/cover.jpg") << false
                                  << QStringLiteral("/music/a b/cover.jpg");
        QTest::newRow("plain path") << QStringLiteral("/music/x/folder.png") << false
                                    << QStringLiteral("/music/x/folder.png");
    }

    void coverImageSources()
    {
        QFETCH(QString, cover);
        QFETCH(bool, network);
        QFETCH(QString, location);
        const data::CoverImage image = data::coverImage(cover);
        // A wrong alternative ends the test here, because QCOMPARE returns on failure. The
        // std::get calls below therefore cannot throw.
        QCOMPARE(std::holds_alternative<DiskCachedImage>(image), network);
        if (network)
            QCOMPARE(std::get<DiskCachedImage>(image).url(), location);
        else
            QCOMPARE(std::get<images::FileImage>(image).path(), location);
    }
};

// Runs with a QCoreApplication and no GUI. The moc file is included because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestData)
#include "tst_data.moc"

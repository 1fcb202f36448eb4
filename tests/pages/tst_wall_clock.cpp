/*
 * Each data row pairs a zone with a time. The test switches the process to that zone, lets Qt
 * convert the time to local, and compares the result with what the clock under test gives. The
 * zone lives in the TZ variable, which is shared by the whole process, so it is set before any
 * conversion and removed after each row.
 */
#include <QTest>
#include <ctime>

#include "pages/library/wall_clock.h"

// The wall clock read through the day cache agrees with asking the time
// zone for every time, in zones with and without daylight saving, across
// the changes of the clocks.
class TestWallClock : public QObject {
    Q_OBJECT

private:
    static void useZone(const QByteArray& zone)
    {
        qputenv("TZ", zone);
        // The C library picks up a changed TZ for certain only after tzset, so the two calls
        // belong together.
        tzset();
    }

private slots:
    void cleanup()
    {
        qunsetenv("TZ");
        tzset();
    }

    void agreesWithTheZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("time");
        const auto utc = [](const char* text) {
            return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
        };
        for (const char* zoneName : {"Europe/Berlin", "Australia/Lord_Howe", "UTC"}) {
            const QByteArray zone(zoneName);
            const auto row = [&](const char* name, const QDateTime& time) {
                QTest::addRow("%s %s", zone.constData(), name) << zone << time;
            };
            row("ordinary day", utc("2026-06-15T12:34:56.789Z"));
            row("last moment before spring change", utc("2026-03-29T00:59:59.999Z"));
            row("spring change", utc("2026-03-29T01:00:00.000Z"));
            row("after spring change", utc("2026-03-29T01:30:00.000Z"));
            row("autumn change", utc("2026-10-25T01:00:00.000Z"));
            row("southern spring change", utc("2026-10-03T15:00:00.000Z"));
            row("southern autumn change", utc("2026-04-04T14:30:00.000Z"));
            row("local midnight in the east", utc("2026-01-01T23:00:00.000Z"));
            row("before the epoch", utc("1965-07-01T08:00:00.000Z"));
            // 03:15 at +02:00 is 01:15 UTC, a quarter of an hour after Berlin's spring change.
            row("with an offset", QDateTime(QDate(2026, 3, 29), QTime(3, 15), Qt::OffsetFromUTC, 2 * 3600));
            row("local time", QDateTime(QDate(2026, 10, 25), QTime(2, 30), Qt::LocalTime));
        }
    }

    void agreesWithTheZone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, time);
        useZone(zone);
        const QDateTime local = time.toLocalTime();
        // Milliseconds of the local reading, not of the UTC instant: 12:34:56.789 UTC on a Berlin
        // summer day reads 14:34:56.789, which adds 52,496,789 to the day's share.
        const qint64 expected = local.date().toJulianDay() * 86'400'000 + local.time().msecsSinceStartOfDay();
        // Built after the zone is set and anew for each row, so no day read in another zone can
        // answer.
        library::WallClock clock;
        // Twice: the second reading comes from the cached day.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(clock.ms(time), expected);
            QCOMPARE(clock.date(time), local.date());
        }
    }
};

QTEST_GUILESS_MAIN(TestWallClock)
#include "tst_wall_clock.moc"

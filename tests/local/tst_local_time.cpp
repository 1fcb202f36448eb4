/*
 * Checks the local-time functions against Qt's own conversion, around daylight saving changes,
 * before 1970 and across decades. initTestCase sets the zone first, because the expected texts in
 * the table hold for that zone alone. Each row pairs a UTC moment in microseconds with its local
 * text, and the last slot compares bare offsets, on the main thread and on a second one.
 */
#include <QDateTime>
#include <QTest>
#include <QThread>

#include "music/local/local_time.h"

// File times in local time, told apart from what the C library's own
// conversion gives, in a zone with daylight saving time.

namespace {

QString libraryText(qint64 us)
{
    // Division truncates toward zero, so negative values are shifted by 999 to round down, which
    // keeps micro within 0 to 999. For -3600499750 this gives ms = -3600500 and micro = 250.
    const qint64 ms = us >= 0 ? us / 1000 : (us - 999) / 1000;
    const int micro = int(us - ms * 1000);
    QString text =
        QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    // The padding to three digits matters: 5 µs after .789 must read .789005, not .7895. Whole
    // milliseconds keep three decimals.
    if (micro != 0) text += QStringLiteral("%1").arg(micro, 3, 10, QLatin1Char('0'));
    return text;
}

qint64 utcMicroseconds(int year, int month, int day, int hour, int minute, int second, int ms, int us = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC).toMSecsSinceEpoch() * 1000 + us;
}

}  // namespace

class TestLocalTime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Before the first conversion of this process: the zone is read once.
        qputenv("TZ", "Europe/Berlin");
    }

    void theTextAndTheValueFollowTheZone_data()
    {
        QTest::addColumn<qint64>("us");
        QTest::addColumn<QString>("text");
        QTest::newRow("winter") << utcMicroseconds(2024, 1, 15, 11, 34, 56, 789) << "2024-01-15T12:34:56.789";
        QTest::newRow("summer") << utcMicroseconds(2024, 7, 15, 10, 34, 56, 789) << "2024-07-15T12:34:56.789";
        QTest::newRow("microseconds") << utcMicroseconds(2024, 3, 1, 11, 34, 56, 789, 5)
                                      << "2024-03-01T12:34:56.789005";
        // Berlin leaves winter time at 01:00 UTC, so the local clock jumps from 01:59:59.999 to
        // 03:00.
        QTest::newRow("last millisecond before the spring change")
            << utcMicroseconds(2024, 3, 31, 0, 59, 59, 999) << "2024-03-31T01:59:59.999";
        QTest::newRow("the spring change") << utcMicroseconds(2024, 3, 31, 1, 0, 0, 0) << "2024-03-31T03:00:00.000";
        // 00:30 UTC at +2 h and 01:30 UTC at +1 h yield the same text; only the offset comparison
        // in the test tells the two rows apart.
        QTest::newRow("first of the repeated hour")
            << utcMicroseconds(2024, 10, 27, 0, 30, 0, 0) << "2024-10-27T02:30:00.000";
        QTest::newRow("second of the repeated hour")
            << utcMicroseconds(2024, 10, 27, 1, 30, 0, 0) << "2024-10-27T02:30:00.000";
        QTest::newRow("midnight into a new year")
            << utcMicroseconds(2023, 12, 31, 23, 0, 0, 0) << "2024-01-01T00:00:00.000";
        QTest::newRow("before 1970") << utcMicroseconds(1969, 12, 31, 22, 59, 59, 500, 250)
                                     << "1969-12-31T23:59:59.500250";
        // The cast is needed because the value's type must match the qint64 column.
        QTest::newRow("the epoch") << qint64(0) << "1970-01-01T01:00:00.000";
    }
    void theTextAndTheValueFollowTheZone()
    {
        QFETCH(qint64, us);
        QFETCH(QString, text);
        QCOMPARE(libraryText(us), text);  // the fixture's zone is in force
        QCOMPARE(local::timeText(us), text);

        const QDateTime value = local::localDateTime(us);
        const qint64 ms = us >= 0 ? us / 1000 : (us - 999) / 1000;
        QCOMPARE(value.toMSecsSinceEpoch(), ms);
        QCOMPARE(value.offsetFromUtc(), QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().offsetFromUtc());
        // 23 characters reach up to the milliseconds, cutting off any microsecond digits.
        QCOMPARE(value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")), text.left(23));
    }

    // Times far apart, asked in any order and from another thread, each get
    // the offset of their own moment.
    void offsetsOfMomentsInAnyOrder()
    {
        QList<qint64> moments;
        for (int year = 1990; year <= 2030; year += 7) {
            moments << QDateTime(QDate(year, 2, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()
                    << QDateTime(QDate(year, 8, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
        }
        std::reverse(moments.begin(), moments.end());
        // Returns a bool instead of using QVERIFY inside, since that macro leaves with a plain
        // return, which this lambda cannot do.
        const auto check = [&moments] {
            for (const qint64 ms : moments) {
                if (local::localOffsetSeconds(ms) != QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().offsetFromUtc())
                    return false;
            }
            return true;
        };
        QVERIFY(check());
        bool elsewhere = false;
        QThread* thread = QThread::create([&] { elsewhere = check(); });
        thread->start();
        // Once wait() returns true the thread has finished, so elsewhere can be read without a
        // lock.
        QVERIFY(thread->wait(10000));
        delete thread;
        QVERIFY(elsewhere);
    }
};

QTEST_GUILESS_MAIN(TestLocalTime)
#include "tst_local_time.moc"

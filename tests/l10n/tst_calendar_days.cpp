#include <QTest>
#include <QTimeZone>
#include <ctime>

#include "l10n/calendar_days.h"

// The days are counted in local time; the test fixes the local zone to one
// with daylight-saving changes (Europe/Berlin: the night of 31 March 2024 has
// 23 hours, that of 27 October 2024 has 25).

namespace {

QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

}  // namespace

class TestCalendarDays : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QCOMPARE(QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::LocalTime).offsetFromUtc(), 7200);
    }

    void daysBetween_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<qint64>("days");
        QTest::newRow("same date") << local(2024, 3, 5, 0, 1) << local(2024, 3, 5, 23, 59) << qint64(0);
        QTest::newRow("23 hours, previous date") << local(2024, 3, 4, 11, 0) << local(2024, 3, 5, 10, 0) << qint64(1);
        QTest::newRow("a minute, previous date") << local(2024, 3, 4, 23, 59) << local(2024, 3, 5, 0, 0) << qint64(1);
        QTest::newRow("a week") << local(2024, 2, 27, 12, 0) << local(2024, 3, 5, 8, 0) << qint64(7);
        QTest::newRow("over the year end") << local(2023, 12, 31, 22, 0) << local(2024, 1, 1, 1, 0) << qint64(1);
        QTest::newRow("future date") << local(2024, 3, 7, 9, 0) << local(2024, 3, 5, 9, 0) << qint64(-2);
        // 23 hours of elapsed time across the spring change: still one date on.
        QTest::newRow("spring change") << local(2024, 3, 31, 0, 30) << local(2024, 4, 1, 0, 30) << qint64(1);
        // 24 h 59 min across the autumn change stays on one date.
        QTest::newRow("autumn change") << local(2024, 10, 27, 0, 0) << local(2024, 10, 27, 23, 59) << qint64(0);
        // A UTC time counts by its local date: 23:30 UTC is 00:30 in Berlin.
        QTest::newRow("utc input") << QDateTime(QDate(2024, 3, 4), QTime(23, 30), Qt::UTC) << local(2024, 3, 5, 10, 0)
                                   << qint64(0);
    }

    void daysBetween()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(qint64, days);
        QCOMPARE(l10n::calendarDaysBetween(from, to), days);
    }

    void daysAgoReadsTheGivenClock()
    {
        QDateTime now = local(2024, 4, 1, 0, 30);
        const l10n::Clock clock = [&now] { return now; };
        const QDateTime added = local(2024, 3, 31, 0, 30);
        QCOMPARE(l10n::calendarDaysAgo(added, clock), 1);
        now = local(2024, 4, 3, 23, 0);
        QCOMPARE(l10n::calendarDaysAgo(added, clock), 3);
    }
};

QTEST_GUILESS_MAIN(TestCalendarDays)
#include "tst_calendar_days.moc"

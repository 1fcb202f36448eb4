/*
 * Checks locale-dependent text: the joiner between list items, shortened counts, and a date line
 * of weekday, day and month. A _data method fills rows and the method of the same name without the
 * suffix runs once per row, so column names and types must match its QFETCH calls. Expected texts
 * are literal, spaces and punctuation included, so a change of wording or rounding in the l10n
 * functions has to be made here too.
 */
#include <QTest>
#include <QTimeZone>

#include "l10n/l10n.h"

using l10n::Locale;

Q_DECLARE_METATYPE(l10n::Locale)

namespace {

const Locale en(QStringLiteral("en"));
const Locale zh(QStringLiteral("zh"));
const Locale zhHant(QStringLiteral("zh"), QStringLiteral("Hant"));
const Locale ja(QStringLiteral("ja"));
const Locale ko(QStringLiteral("ko"));

}  // namespace

class TestFormatting : public QObject {
    Q_OBJECT

private slots:
    void listJoiner_data()
    {
        QTest::addColumn<Locale>("locale");
        QTest::addColumn<QString>("joiner");
        QTest::newRow("zh") << zh << "、";
        QTest::newRow("zh-Hant") << zhHant << "、";
        QTest::newRow("ja") << ja << "、";
        QTest::newRow("en") << en << ", ";
        QTest::newRow("de") << Locale(QStringLiteral("de")) << ", ";
        QTest::newRow("ko") << ko << ", ";
        QTest::newRow("ru") << Locale(QStringLiteral("ru")) << ", ";
    }

    void listJoiner()
    {
        QFETCH(Locale, locale);
        QFETCH(QString, joiner);
        QCOMPARE(l10n::listJoiner(locale), joiner);
    }

    void shortCounts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("latin");
        QTest::addColumn<QString>("simplified");
        QTest::addColumn<QString>("traditional");
        QTest::addColumn<QString>("japanese");
        QTest::addColumn<QString>("korean");
        auto row = [](qint64 count, const char* latin, const char* zhs, const char* zht, const char* jp,
                      const char* kr) {
            QTest::addRow("%lld", count) << count << QString::fromUtf8(latin) << QString::fromUtf8(zhs)
                                         << QString::fromUtf8(zht) << QString::fromUtf8(jp) << QString::fromUtf8(kr);
        };
        row(0, "0", "0", "0", "0", "0");
        // Negative counts stay in plain digits, even when their size is past the first unit.
        row(-5, "-5", "-5", "-5", "-5", "-5");
        row(-2'000'000, "-2000000", "-2000000", "-2000000", "-2000000", "-2000000");
        row(999, "999", "999", "999", "999", "999");
        row(1000, "1K", "1000", "1000", "1000", "1000");
        row(1500, "1.5K", "1500", "1500", "1500", "1500");
        // 9.999 rounds to 10.0 and the zero decimal is dropped, while the East Asian texts keep
        // plain digits below 10'000.
        row(9999, "10K", "9999", "9999", "9999", "9999");
        row(10'000, "10K", "1 万", "1 萬", "1万", "1만");
        row(15'000, "15K", "1.5 万", "1.5 萬", "1.5万", "1.5만");
        // A double holds 9.95 as slightly less, so one decimal gives 9.9; 99.5 is exact and rounds
        // up to 100.
        row(99'500, "100K", "9.9 万", "9.9 萬", "9.9万", "9.9만");
        row(123'456, "123K", "12 万", "12 萬", "12万", "12만");
        // The unit is chosen before rounding: 999.999 thousand becomes 1000K, not 1M.
        row(999'999, "1000K", "100 万", "100 萬", "100万", "100만");
        row(1'000'000, "1M", "100 万", "100 萬", "100万", "100만");
        row(100'000'000, "100M", "1 亿", "1 億", "1億", "1억");
        row(999'999'999, "1000M", "10 亿", "10 億", "10億", "10억");
        row(2'500'000'000, "2.5B", "25 亿", "25 億", "25億", "25억");
        // No larger unit follows B or 亿; the number before it grows instead.
        row(1'250'000'000'000, "1250B", "12500 亿", "12500 億", "12500億", "12500억");
    }

    void shortCounts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, latin);
        QFETCH(QString, simplified);
        QFETCH(QString, traditional);
        QFETCH(QString, japanese);
        QFETCH(QString, korean);
        // These languages share one text, with a decimal point even where the language writes a
        // comma: 1500 is 1.5K in German too.
        for (const char* language : {"en", "de", "fr", "es", "ru"})
            QCOMPARE(l10n::formatShortCount(count, Locale(QString::fromLatin1(language))), latin);
        QCOMPARE(l10n::formatShortCount(count, zh), simplified);
        // The script selects traditional characters, not the region: zh with TW but no script
        // stays simplified.
        QCOMPARE(l10n::formatShortCount(count, Locale(QStringLiteral("zh"), {}, QStringLiteral("TW"))), simplified);
        QCOMPARE(l10n::formatShortCount(count, zhHant), traditional);
        QCOMPARE(l10n::formatShortCount(count, ja), japanese);
        QCOMPARE(l10n::formatShortCount(count, ko), korean);
    }

    void homeDates_data()
    {
        QTest::addColumn<Locale>("locale");
        QTest::addColumn<QString>("text");
        // Tuesday, 5 March 2024.
        QTest::newRow("en") << en << "Tuesday, March 5";
        QTest::newRow("en-US") << Locale(QStringLiteral("en"), {}, QStringLiteral("US")) << "Tuesday, March 5";
        QTest::newRow("de") << Locale(QStringLiteral("de")) << "Dienstag, 5. März";
        QTest::newRow("fr") << Locale(QStringLiteral("fr")) << "mardi 5 mars";
        QTest::newRow("es") << Locale(QStringLiteral("es")) << "martes, 5 de marzo";
        QTest::newRow("ru") << Locale(QStringLiteral("ru")) << "вторник, 5 марта";
        QTest::newRow("ja") << ja << "3月5日火曜日";
        QTest::newRow("ko") << ko << "3월 5일 화요일";
        QTest::newRow("zh") << zh << "3月5日星期二";
        QTest::newRow("zh-Hant") << zhHant << "3月5日 星期二";
        // Unknown and empty languages fall back to the US English form instead of giving an empty
        // text.
        QTest::newRow("no data: en_US") << Locale(QStringLiteral("xx")) << "Tuesday, March 5";
        QTest::newRow("empty language: en_US") << Locale() << "Tuesday, March 5";
    }

    void homeDates()
    {
        QFETCH(Locale, locale);
        QFETCH(QString, text);
        const QDateTime time(QDate(2024, 3, 5), QTime(9, 30));
        QCOMPARE(l10n::formatHomeDate(time, locale), text);
    }

    void homeDateKeepsTheWallClockDay()
    {
        // Late evening far east of UTC: still the 5th, whatever the zone.
        const QDateTime time(QDate(2024, 3, 5), QTime(23, 59), QTimeZone(14 * 3600));
        QCOMPARE(l10n::formatHomeDate(time, en), QStringLiteral("Tuesday, March 5"));
        // Midnight at UTC-12 is noon UTC, which is already the 6th at UTC+13. The day must come
        // from the time's own offset, not from a conversion to another zone.
        const QDateTime early(QDate(2024, 3, 5), QTime(0, 0), QTimeZone(-12 * 3600));
        QCOMPARE(l10n::formatHomeDate(early, en), QStringLiteral("Tuesday, March 5"));
    }
};

QTEST_GUILESS_MAIN(TestFormatting)
#include "tst_formatting.moc"

/*
 * Formats name separators, compact counts and the long home date by locale. Separators and counts
 * follow rules written out here, chosen by canonical language and, for Chinese counts, the script.
 * Dates go through ICU, which supplies each locale's pattern and words, with a second attempt in
 * en-US when the first gives nothing.
 */
#include "l10n/formatting.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ures.h>

#include <cmath>
#include <memory>
#include <optional>

namespace l10n {

namespace {

struct CountUnit {
    qint64 size;
    const char16_t* suffix;
};

// From 10 up the value is rounded to a whole number, below that to one decimal with ".0" dropped:
// 12.5 gives "13", 1.2345 gives "1.2" and 3.0 gives "3".
QString shortNumber(double quotient)
{
    if (quotient >= 10) return QString::number(static_cast<qint64>(std::round(quotient)));
    QString text = QString::number(quotient, 'f', 1);
    if (text.endsWith(u".0")) text.chop(2);
    return text;
}

QString fromIcu(const icu::UnicodeString& text)
{
    // Both types hold UTF-16, so the units are copied as they are. The length is passed because
    // the ICU buffer need not end in a null.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The skeleton's expansion for one language tag, or nothing when the date
// data has no entry for it (ICU would silently use its default locale).
std::optional<QString> formatSkeleton(const QDateTime& time, const QString& tag)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag.toStdString(), status);
    if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0') return std::nullopt;

    UErrorCode lookup = U_ZERO_ERROR;
    // The bundle is opened only for its status and closed at once. A fallback to a parent locale
    // reports a different warning and is accepted.
    UResourceBundle* bundle = ures_open(nullptr, locale.getName(), &lookup);
    if (bundle) ures_close(bundle);
    if (U_FAILURE(lookup) || lookup == U_USING_DEFAULT_WARNING) return std::nullopt;

    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return std::nullopt;
    // The skeleton only names the wanted fields; ICU picks their order and punctuation for the
    // locale.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"MMMMEEEEd"), status);
    if (U_FAILURE(status)) return std::nullopt;
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status)) return std::nullopt;

    // Format the wall-clock fields as they stand: read them as UTC and format
    // in UTC, so no time-zone conversion can move the day.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"Etc/UTC")));
    const QDateTime wallClock(time.date(), time.time(), Qt::UTC);
    icu::UnicodeString out;
    format.format(static_cast<UDate>(wallClock.toMSecsSinceEpoch()), out);
    if (out.isBogus()) return std::nullopt;
    return fromIcu(out);
}

}  // namespace

QString listJoiner(const Locale& locale)
{
    const QString language = locale.canonicalLanguage();
    return language == u"zh" || language == u"ja" ? QStringLiteral("、") : QStringLiteral(", ");
}

QString formatShortCount(qint64 count, const Locale& locale)
{
    if (count < 0) return QString::number(count);
    const QString language = locale.canonicalLanguage();
    QList<CountUnit> units;
    // Has to precede the plain zh branch, which would also match.
    if (language == u"zh" && locale.scriptCode == u"Hant") {
        units = {{100'000'000, u" 億"}, {10'000, u" 萬"}};
    } else if (language == u"zh") {
        units = {{100'000'000, u" 亿"}, {10'000, u" 万"}};
    } else if (language == u"ja") {
        units = {{100'000'000, u"億"}, {10'000, u"万"}};
    } else if (language == u"ko") {
        units = {{100'000'000, u"억"}, {10'000, u"만"}};
    } else {
        units = {{1'000'000'000, u"B"}, {1'000'000, u"M"}, {1000, u"K"}};
    }
    // Units are listed largest first, because 300000000 also exceeds the 10000 unit. In Korean it
    // stops at the first one and gives "3억"; 1500 in English passes B and M and gives "1.5K".
    for (const CountUnit& unit : units) {
        if (count >= unit.size) {
            return shortNumber(static_cast<double>(count) / static_cast<double>(unit.size)) +
                   QString::fromUtf16(unit.suffix);
        }
    }
    return QString::number(count);
}

QString formatHomeDate(const QDateTime& time, const Locale& locale)
{
    if (auto text = formatSkeleton(time, locale.toLanguageTag())) return *text;
    // If the en-US attempt fails as well, the result is an empty string.
    return formatSkeleton(time, QStringLiteral("en-US")).value_or(QString());
}

}  // namespace l10n

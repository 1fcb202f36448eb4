/*
 * Turns microsecond file times into local date-times and ISO text while asking the time zone as
 * seldom as it can. Both conversions floor the time to milliseconds and get its offset through
 * localOffsetSeconds, which looks in a per-thread table of stretches of constant offset. A moment
 * outside the known stretches makes the table ask the zone and keep the answer for its neighbours.
 * The text is then built by integer arithmetic on the shifted time.
 */
#include "music/local/local_time.h"

#include <QTimeZone>
#include <algorithm>
#include <vector>

namespace local {

namespace {

constexpr qint64 kMsPerDay = 86'400'000;

// An offset and the stretch of time it holds for.
struct Stretch {
    qint64 from = 0;  // first millisecond
    qint64 to = 0;    // past the last one
    int offset = 0;
};

qint64 floorDiv(qint64 value, qint64 divisor)
{
    // Division cuts toward zero, so a negative value with a remainder comes out one too high: -1 /
    // 1000 is 0, 0 * 1000 is above -1, and the result becomes -1. Needs a positive divisor.
    const qint64 quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

class ZoneOffsets {
public:
    ZoneOffsets() : zone_(QTimeZone::systemTimeZone()) {}

    int offsetAt(qint64 msecs)
    {
        // Only the last stretch starting at or before msecs can hold it, so this finds the first
        // later start and the next line steps back one.
        const auto after = std::upper_bound(stretches_.begin(), stretches_.end(), msecs,
                                            [](qint64 at, const Stretch& stretch) { return at < stretch.from; });
        if (after != stretches_.begin() && msecs < std::prev(after)->to) return std::prev(after)->offset;
        const Stretch found = stretchAt(msecs);
        // Inserting by start keeps the vector sorted, which the binary search above relies on.
        stretches_.insert(std::upper_bound(stretches_.begin(), stretches_.end(), found.from,
                                           [](qint64 at, const Stretch& stretch) { return at < stretch.from; }),
                          found);
        return found.offset;
    }

private:
    Stretch stretchAt(qint64 msecs) const
    {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        if (!zone_.isValid()) {
            // No zone data Qt can read: ask the C library for this moment alone.
            const QDateTime local = at.toLocalTime();
            // One millisecond wide, so the answer is not spread to moments that were never asked
            // about.
            return {msecs, msecs + 1, local.offsetFromUtc()};
        }
        Stretch stretch{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                        zone_.offsetFromUtc(at)};
        if (!zone_.hasTransitions()) return stretch;
        // previousTransition looks strictly before its argument; the extra millisecond lets a
        // change exactly at msecs count as the start of this stretch.
        const QTimeZone::OffsetData previous = zone_.previousTransition(at.addMSecs(1));
        if (previous.atUtc.isValid()) stretch.from = previous.atUtc.toMSecsSinceEpoch();
        const QTimeZone::OffsetData next = zone_.nextTransition(at);
        if (next.atUtc.isValid()) stretch.to = next.atUtc.toMSecsSinceEpoch();
        // Stretches are never taken on trust beyond what the zone answered.
        if (stretch.from > msecs || stretch.to <= msecs) return {msecs, msecs + 1, stretch.offset};
        return stretch;
    }

    QTimeZone zone_;
    std::vector<Stretch> stretches_;  // by start, not overlapping
};

ZoneOffsets& offsets()
{
    // A lookup may insert into the table, so each thread has its own and no lock is needed.
    thread_local ZoneOffsets zone;
    return zone;
}

// Two digits, four for the year, three for milliseconds.
char* digits(char* out, qint64 value, int width)
{
    // Filling from the right gives leading zeros by itself: 7 at width 3 becomes "007". The value
    // must not be negative.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

}  // namespace

int localOffsetSeconds(qint64 msecsSinceEpoch) { return offsets().offsetAt(msecsSinceEpoch); }

QDateTime localDateTime(qint64 microsecondsSinceEpoch)
{
    const qint64 msecs = floorDiv(microsecondsSinceEpoch, 1000);
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, localOffsetSeconds(msecs));
}

QString timeText(qint64 microsecondsSinceEpoch)
{
    const qint64 msecs = floorDiv(microsecondsSinceEpoch, 1000);
    // Flooring keeps this within 0 to 999 before 1970 too: -1 gives msecs -1 and 999 microseconds.
    const int microseconds = int(microsecondsSinceEpoch - msecs * 1000);
    const qint64 local = msecs + qint64(localOffsetSeconds(msecs)) * 1000;
    const qint64 days = floorDiv(local, kMsPerDay);
    const qint64 ofDay = local - days * kMsPerDay;
    const QDate date = QDate::fromJulianDay(days + 2440588);  // 1970-01-01
    const int year = date.year();
    if (year < 1 || year > 9999) {
        // Outside four-digit years the text follows Qt's own form.
        return QDateTime::fromMSecsSinceEpoch(local, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    }
    // The longest text, with microseconds, has 26 characters. No terminator is written; the length
    // comes from the pointers.
    char text[32];
    char* out = digits(text, year, 4);
    *out++ = '-';
    out = digits(out, date.month(), 2);
    *out++ = '-';
    out = digits(out, date.day(), 2);
    *out++ = 'T';
    out = digits(out, ofDay / 3'600'000, 2);
    *out++ = ':';
    out = digits(out, ofDay / 60'000 % 60, 2);
    *out++ = ':';
    out = digits(out, ofDay / 1000 % 60, 2);
    *out++ = '.';
    out = digits(out, ofDay % 1000, 3);
    if (microseconds != 0) out = digits(out, microseconds, 3);
    return QString::fromLatin1(text, out - text);
}

}  // namespace local

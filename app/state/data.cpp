/*
 * Turns time texts and source tracks into the values that entries carry, and picks how a cover is
 * loaded. Time texts are first brought to one form and then read by Qt; a text that cannot be read
 * gives no value instead of an invalid time. Building an entry from a source track uses the same
 * parser for its added time.
 */
#include "state/data.h"

#include <QRegularExpression>
#include <cmath>

namespace data {

namespace {

// Halves round away from zero.
qint64 roundHalfAway(double value) { return std::llround(value); }

// The compact ISO 8601 form ("20010203", "20010203T0405", "20010203T040506Z",
// "20010203T040506.250+0200") written out in the extended form Qt reads; the
// text unchanged when it is not in that form.
QString extendedForm(const QString& text)
{
    // Seconds are optional, a fraction needs seconds, and a zone needs a time; the anchors leave
    // any other text to Qt as it stands.
    static const QRegularExpression compact(
        QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})"
                       "(?:T([0-9]{2})([0-9]{2})(?:([0-9]{2})([.,][0-9]+)?)?(Z|[+-][0-9]{2}(?:[0-9]{2})?)?)?$"));
    const QRegularExpressionMatch m = compact.match(text);
    if (!m.hasMatch()) return text;
    QString out = m.captured(1) + u'-' + m.captured(2) + u'-' + m.captured(3);
    if (m.capturedLength(4) == 0) return out;
    out += u'T' + m.captured(4) + u':' + m.captured(5);
    if (m.capturedLength(6) > 0) out += u':' + m.captured(6);
    // Dropping the first character lets a comma fraction come out with a point: ",25" becomes
    // ".25".
    if (m.capturedLength(7) > 0) out += u'.' + m.captured(7).mid(1);
    const QString zone = m.captured(8);
    // Only a five-character zone lacks its colon: "+0200" becomes "+02:00", while "Z" and "+02"
    // pass as they are.
    out += zone.size() == 5 ? zone.left(3) + u':' + zone.mid(3) : zone;
    return out;
}

}  // namespace

std::optional<QDateTime> parseTime(const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    QDateTime time = QDateTime::fromString(extendedForm(text), Qt::ISODateWithMs);
    // ISO 8601 also allows a blank between date and time.
    if (!time.isValid() && text.size() > 10 && text.at(10) == u' ') {
        QString withT = text;
        withT[10] = u'T';
        time = QDateTime::fromString(withT, Qt::ISODateWithMs);
    }
    if (!time.isValid()) return std::nullopt;
    return time;
}

std::optional<QDateTime> parseLocalTime(const QString& text)
{
    std::optional<QDateTime> time = parseTime(text);
    // The instant stays the same; only its zone changes.
    if (time) *time = time->toLocalTime();
    return time;
}

QString fmtTime(double seconds)
{
    // A duration that is not a number shows as nothing played yet.
    const qint64 whole = std::isfinite(seconds) ? roundHalfAway(seconds) : 0;
    // Minutes are not split into hours: 3725 seconds give 62 and a rest of 5, shown as "62:05".
    const qint64 minutes = whole / 60;
    const qint64 rest = ((whole % 60) + 60) % 60;
    return QString::number(minutes) + u':' + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

Track Track::of(const ::Track& track) { return of(track, parseLocalTime(track.added)); }

Track Track::of(const ::Track& track, std::optional<QDateTime> added)
{
    Track entry;
    entry.name = track.name;
    entry.artists = track.artistNames();
    entry.album = track.album.name;
    entry.imageUrl = track.album.imageUrl;
    // The duration is in milliseconds; dividing as double keeps the half for rounding, so 225500
    // gives 226, not 225.
    entry.seconds = roundHalfAway(double(track.duration) / 1000.0);
    entry.track = track;
    entry.added = std::move(added);
    return entry;
}

// Without a source track, entries with equal name, artists and flag share one key.
QString Track::key() const
{
    if (track) return track->key();
    return name + u'|' + artists + u'|' + (flag ? QStringLiteral("true") : QStringLiteral("false"));
}

Album Album::withReleased(const QDateTime& time) const
{
    Album copy = *this;
    copy.released = time;
    // A year already set wins; only one below 1 is taken from the date.
    if (copy.year < 1) copy.year = time.date().year();
    return copy;
}

CoverImage coverImage(const QString& cover)
{
    if (images::isNetworkCover(cover)) return DiskCachedImage(cover);
    return images::FileImage(images::coverFilePath(cover));
}

QCoro::Task<QImage> loadImage(const CoverImage& image)
{
    // The lambda is generic, so every type a CoverImage can hold needs a matching load.
    return std::visit([](const auto& source) { return source.load(); }, image);
}

QCoro::Task<QImage> loadImage(const CoverImage& image, int width)
{
    return std::visit([width](const auto& source) { return source.load(width); }, image);
}

}  // namespace data

#pragma once

// The small records the queue, the library and the lyric view show, derived
// from the domain records of music/models.h, and two shared helpers.

#include <QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <optional>
#include <variant>

#include "covers/cover_file.h"
#include "covers/disk_cached_image.h"
#include "music/models.h"

namespace data {

// An ISO 8601 date-time text (a calendar date, optionally a time and a
// zone); none for anything else, a bare year included.
std::optional<QDateTime> parseTime(const QString& text);
// The same, converted to local time.
std::optional<QDateTime> parseLocalTime(const QString& text);

// "m:ss" of a duration in seconds: minutes unpadded, no hour part.
QString fmtTime(double seconds);

// One entry of the queue or of a library list.
struct Track {
    QString name;
    QString artists;  // joined with ", "
    QString album;
    QString imageUrl;  // the album's cover
    qint64 seconds = 0;
    // Only part of the key of an entry without a domain track; always false
    // for entries the program builds.
    bool flag = false;
    std::optional<::Track> track;
    std::optional<QDateTime> added;  // local time
    // The identity of a queue entry, so that one track queued twice is two
    // entries; given when the entry enters the queue, 0 elsewhere. Not part
    // of the value: two entries of one track compare equal.
    quint64 entry = 0;

    static Track of(const ::Track& track);
    // The same with the time it was added given as a value, where the track's
    // added text was made from one.
    static Track of(const ::Track& track, std::optional<QDateTime> added);

    // The domain track's key, else name|artists|flag.
    QString key() const;
    QString dur() const { return fmtTime(double(seconds)); }
    bool operator==(const Track& other) const
    {
        return name == other.name && artists == other.artists && album == other.album && imageUrl == other.imageUrl &&
               seconds == other.seconds && flag == other.flag && track == other.track && added == other.added;
    }
};

// One album of the library, the shelf and the album page.
struct Album {
    QString id;  // "@<source>/<album id>", or a local album's key
    QString name;
    QString artists;
    QString imageUrl;
    QString copyright;
    QString artistRoute;
    qint64 year = 0;  // 0 when unknown
    double spineWidth = 0;
    std::optional<QDateTime> added;
    std::optional<QDateTime> released;

    // A copy with released set; the year is taken from it only when unknown.
    Album withReleased(const QDateTime& time) const;
    bool operator==(const Album&) const = default;
};

// One displayed lyric line.
struct LyricLine {
    QString text;
    QString translation;
    qint64 start = 0;  // milliseconds from the start of the track
    bool operator==(const LyricLine&) const = default;
};

// Where a cover's image comes from.
using CoverImage = std::variant<DiskCachedImage, images::FileImage>;

// A disk-cached network image for "http://" and "https://" texts, otherwise
// the image of a local file (file:// addresses are turned into paths).
CoverImage coverImage(const QString& cover);
// Loads and decodes either kind; throws when the image cannot be had.
QCoro::Task<QImage> loadImage(const CoverImage& image);
// The same, decoded at most `width` pixels wide (the height follows).
QCoro::Task<QImage> loadImage(const CoverImage& image, int width);

}  // namespace data

#pragma once

// What the local library reads from an audio file: the tag fields as they are
// stored (cleaning and splitting happen in the scan), the duration, the
// embedded pictures on request and the lyrics tag.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace local {

struct EmbeddedPicture {
    bool frontCover = false;
    QString mimeType;
    QByteArray data;
};

struct AudioTags {
    std::optional<QString> title;
    // Several stored artists arrive joined with "; ", which splitArtists splits.
    std::optional<QString> artist;
    QStringList performers;
    std::optional<QString> album;
    std::optional<QString> albumArtist;
    std::optional<QString> date;
    std::optional<QString> lyrics;
    int discNumber = 0;
    int trackNumber = 0;
    qint64 durationMs = 0;
    QList<EmbeddedPicture> pictures;  // only when asked for
};

// What one text tag may hold: as much as a view's longest line. A longer
// one (a file made to stall the program) is cut where it is read.
inline constexpr qsizetype kMaxTagChars = 1024;
// Performers beyond these are dropped.
inline constexpr qsizetype kMaxPerformers = 64;
// The lyrics tag may hold as much as a sidecar lyrics file.
inline constexpr qsizetype kMaxLyricsTagChars = 8 * 1024 * 1024;

// Reads one file's tags. Matroska/WebM content (whatever its extension) goes
// through libavformat, everything else through TagLib. None when the file
// cannot be opened or is not a readable audio file. Texts are cut to the
// bounds above.
std::optional<AudioTags> readAudioTags(const QString& path, bool withPictures);

// The leading number of a date, disc or track text ("2019-03-01", "3/12");
// 0 when it has none.
int leadingNumber(const QString& text);

}  // namespace local

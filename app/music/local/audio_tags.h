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

// Reads one file's tags. Matroska/WebM content (whatever its extension) goes
// through libavformat, everything else through TagLib. None when the file
// cannot be opened or is not a readable audio file.
std::optional<AudioTags> readAudioTags(const QString& path, bool withPictures);

// The leading number of a date, disc or track text ("2019-03-01", "3/12");
// 0 when it has none.
int leadingNumber(const QString& text);

}  // namespace local

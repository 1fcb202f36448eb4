#pragma once

#include <QString>
#include <QStringList>

namespace local {

// One scanned audio file. Its path is also its track id.
struct LocalEntry {
    QString path;         // normalized absolute path
    QString title;        // title tag, else the title from the file name
    QString album;        // album tag, else ""
    QString cover;        // path of the cover image file, else ""
    QString albumArtist;  // album-artist tag (only with an album), else filled from the folder's artists
    QStringList artists;  // in tag order, never empty names
    int year = 0;
    int discNumber = 0;
    int trackNumber = 0;
    // The album artist was filled from the folder's artists, not read.
    bool albumArtistFilled = false;
    qint64 durationMs = 0;
    qint64 modified = 0;  // last modification, microseconds since 1970 UTC
    qint64 size = 0;      // bytes

    bool operator==(const LocalEntry&) const = default;
};

}  // namespace local

#pragma once

// The music folder a person points the program at on the first start: two
// albums of short tones with their covers embedded in the files, one of them
// named in Japanese, and timed lyrics beside the first track.

#include <QString>
#include <QStringList>

namespace journey {

struct JourneyTrack {
    QString file;  // relative to the music folder
    QString title;
    QString artist;
    QString album;
    int number = 0;
};

inline constexpr int kJourneyTrackSeconds = 30;
// The side of the covers embedded in the files.
inline constexpr int kJourneyCoverSize = 300;
// The lyric lines beside the first track start this far apart.
inline constexpr double kJourneyLyricStep = 3.0;

// The tracks written, in album order, the first album first.
QList<JourneyTrack> journeyTracks();
// The lines of the first track's .lrc, one every kJourneyLyricStep seconds.
QStringList journeyLyricLines();

// Writes the folder; false when a file cannot be written or tagged.
bool writeJourneyMusic(const QString& folder);

}  // namespace journey

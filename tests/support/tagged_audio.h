#pragma once

// Small audio files for tests and their tags, written with the same libraries
// the program reads them with: MP3 (ID3v2), FLAC (Vorbis comments), WAV (ID3v2
// or RIFF INFO) and Matroska. The audio is silence; only its length matters.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace fixture {

struct Picture {
    bool front = true;
    QString mimeType = QStringLiteral("image/jpeg");
    QByteArray data;
};

struct Tags {
    QString title;
    QStringList artists;  // one stored value per name
    QStringList performers;
    QString album;
    QString albumArtist;
    QString date;
    QString lyrics;
    int track = 0;
    int disc = 0;
    QList<Picture> pictures;
};

enum class WavTagKind { Id3v2, RiffInfo };

// Writes a silent file of the format its extension names (.mp3, .flac, .wav)
// and tags it; empty tags leave the file untagged. Creates missing folders.
// Returns false when the file cannot be written or tagged.
bool writeAudio(const QString& path, const Tags& tags = {}, WavTagKind wavTags = WavTagKind::Id3v2);

// A Matroska file with one PCM audio track of one second, its tags and an
// attached picture for each picture (named cover.* for the front one).
bool writeMatroska(const QString& path, const Tags& tags);

// A silent constant-bit-rate MP3 stream of about `ms` milliseconds, made of
// whole frames of 26.1 ms.
QByteArray silentMp3(int ms);

// Writes bytes to a file, creating missing folders.
bool writeFile(const QString& path, const QByteArray& bytes);

}  // namespace fixture

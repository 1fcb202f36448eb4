/*
 * Writes a small music folder: WAV tones, ID3v2 tags with an embedded cover, and an .lrc file for
 * the first track. The track list drives it all: for each entry the folder is made, the tone
 * written and then tagged, since tagging opens the finished file. A cover is drawn once per album
 * and reused for its tracks. The first failure ends the work with false and leaves what was
 * already written.
 */
#include "journeys/journey_music.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

#include "support/fixture_covers.h"
#include "support/wav_file.h"

namespace journey {

namespace {

// Goes through wide characters so that the Japanese titles survive.
TagLib::String journeyTagText(const QString& text) { return TagLib::String(text.toStdWString()); }

QByteArray journeyCoverPng(const QString& title, int seed)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save needs a device that is already open for writing.
    buffer.open(QIODevice::WriteOnly);
    view_fixture::drawCover(title, seed, kJourneyCoverSize).save(&buffer, "PNG");
    return bytes;
}

bool tagJourneyTrack(const QString& path, const JourneyTrack& track, const QByteArray& cover)
{
    TagLib::RIFF::WAV::File file(QFile::encodeName(path).constData());
    if (!file.isValid()) return false;
    TagLib::PropertyMap map;
    map.insert("TITLE", TagLib::StringList(journeyTagText(track.title)));
    map.insert("ARTIST", TagLib::StringList(journeyTagText(track.artist)));
    map.insert("ALBUMARTIST", TagLib::StringList(journeyTagText(track.artist)));
    map.insert("ALBUM", TagLib::StringList(journeyTagText(track.album)));
    map.insert("TRACKNUMBER", TagLib::StringList(journeyTagText(QString::number(track.number))));
    map.insert("DATE", TagLib::StringList(journeyTagText(QStringLiteral("2024"))));
    file.ID3v2Tag()->setProperties(map);
    // addFrame hands this to the tag, which deletes it; it must not be deleted here.
    auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    picture->setMimeType("image/png");
    picture->setPicture(TagLib::ByteVector(cover.constData(), uint(cover.size())));
    file.ID3v2Tag()->addFrame(picture);
    // Limits the save to the ID3v2 tag, the only one filled in above.
    return file.save(TagLib::RIFF::WAV::File::ID3v2);
}

}  // namespace

// The order matters to writeJourneyMusic(): tracks of one album must stand together to share a
// cover, and the first entry is the one that gets the lyrics.
QList<JourneyTrack> journeyTracks()
{
    const QString harbour = QStringLiteral("Harbour Lights");
    const QString mira = QStringLiteral("Mira Holm");
    const QString summer = QStringLiteral("夏の終わり");
    const QString minato = QStringLiteral("星野みなと");
    return {
        {QStringLiteral("Mira Holm/Harbour Lights/01 Lanterns.wav"), QStringLiteral("Lanterns"), mira, harbour, 1},
        {QStringLiteral("Mira Holm/Harbour Lights/02 Low Tide.wav"), QStringLiteral("Low Tide"), mira, harbour, 2},
        {QStringLiteral("Mira Holm/Harbour Lights/03 Salt Air.wav"), QStringLiteral("Salt Air"), mira, harbour, 3},
        {QStringLiteral("星野みなと/夏の終わり/01 夕焼け.wav"), QStringLiteral("夕焼け"), minato, summer, 1},
        {QStringLiteral("星野みなと/夏の終わり/02 花火.wav"), QStringLiteral("花火"), minato, summer, 2},
    };
}

QStringList journeyLyricLines()
{
    return {QStringLiteral("Lamps along the water"),        QStringLiteral("One by one they wake"),
            QStringLiteral("The harbour holds its breath"), QStringLiteral("Boats come slowly home"),
            QStringLiteral("Ropes against the pier"),       QStringLiteral("Night falls on the bay"),
            QStringLiteral("The last light fades away"),    QStringLiteral("Lanterns, lanterns")};
}

bool writeJourneyMusic(const QString& folder)
{
    const QDir root(folder);
    QString lastAlbum;
    QByteArray cover;
    int seed = 0;
    for (const JourneyTrack& track : journeyTracks()) {
        // `lastAlbum` starts empty, so the first track always draws a cover; the two albums get
        // seeds 1 and 2.
        if (track.album != lastAlbum) {
            lastAlbum = track.album;
            cover = journeyCoverPng(track.album, ++seed);
        }
        const QString path = root.filePath(track.file);
        // Makes the artist and album folders in one go, and also succeeds when they already exist.
        if (!QDir().mkpath(QFileInfo(path).path())) return false;
        // Quiet tones of different pitch, at a low rate: small files.
        if (!writeWav(path, kJourneyTrackSeconds * 1000, 8000, 1, 220.0 * (1 + track.number))) return false;
        if (!tagJourneyTrack(path, track, cover)) return false;
    }

    QString lrc;
    const QStringList lines = journeyLyricLines();
    for (int i = 0; i < lines.size(); ++i) {
        const double at = i * kJourneyLyricStep;
        lrc += QStringLiteral("[%1:%2]%3\n")
                   .arg(int(at) / 60, 2, 10, QLatin1Char('0'))
                   .arg(at - 60 * (int(at) / 60), 5, 'f', 2, QLatin1Char('0'))
                   .arg(lines[i]);
    }
    // Has the first track's folder and base name, so it must change along with that entry.
    QFile file(root.filePath(QFileInfo(journeyTracks().first().file).path() + QStringLiteral("/01 Lanterns.lrc")));
    return file.open(QIODevice::WriteOnly) && file.write(lrc.toUtf8()) > 0;
}

}  // namespace journey

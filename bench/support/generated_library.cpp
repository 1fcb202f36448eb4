/*
 * Writes MP3 files that hold real ID3v2 tags around a few frames of silence, so a scan has true
 * tags to read but little audio. Each file goes through two writers in turn: Qt writes the bare
 * audio, then TagLib reopens it by path and adds the tag. Names and tags follow from the file's
 * index alone, so equal arguments give an equal library.
 */
#include "support/generated_library.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

namespace bench {

namespace {

// Four MPEG-1 layer III frames of silence: enough for TagLib to take the file.
QByteArray silentMp3()
{
    // The length and the header bytes belong together: a parser looks for the next frame at the
    // distance the header declares, so change them as one.
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    return frame.repeated(4);
}

TagLib::String tl(const QString& text) { return TagLib::String(text.toStdWString()); }

}  // namespace

QStringList generateLibrary(const QString& root, int count, const QByteArray& cover)
{
    const QByteArray audio = silentMp3();
    const QByteArray picture = cover.isEmpty() ? QByteArray(8 * 1024, 'p') : cover;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // File 23 becomes track 4 of album 2. Artists repeat after fifty albums, so album 50 is
        // again by artist 0.
        const int album = i / kTracksPerAlbum;
        const int track = i % kTracksPerAlbum + 1;
        const QString folder = QStringLiteral("%1/Artist %2/Album %3").arg(root).arg(album % 50).arg(album);
        // The other tracks of an album rely on the folder its first track made, so the files have
        // to be written in order.
        if (track == 1) QDir().mkpath(folder);
        const QString path =
            QStringLiteral("%1/%2 - Track %3.mp3").arg(folder).arg(track, 2, 10, QLatin1Char('0')).arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(audio) != audio.size()) return {};
        // Closing flushes the audio to disk before TagLib opens the same path.
        file.close();

        TagLib::MPEG::File mp3(QFile::encodeName(path).constData());
        // The file has no tag yet; true makes TagLib create one rather than return null.
        TagLib::ID3v2::Tag* tag = mp3.ID3v2Tag(true);
        tag->setTitle(tl(QStringLiteral("Track %1").arg(i)));
        tag->setArtist(tl(QStringLiteral("Artist %1; Guest %2").arg(album % 50).arg(i % 7)));
        tag->setAlbum(tl(QStringLiteral("Album %1").arg(album)));
        tag->setTrack(uint(track));
        tag->setYear(uint(1970 + album % 50));
        if (track == 1) {
            auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
            frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            frame->setMimeType("image/jpeg");
            frame->setPicture(TagLib::ByteVector(picture.constData(), uint(picture.size())));
            // The tag owns the frame from here on and deletes it.
            tag->addFrame(frame);
        }
        if (!mp3.save(TagLib::MPEG::File::ID3v2)) return {};
        paths.append(path);
    }
    return paths;
}

QByteArray coverJpeg()
{
    QImage image(240, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 240, 240);
    gradient.setColorAt(0, QColor(200, 80, 40));
    gradient.setColorAt(1, QColor(30, 60, 160));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

}  // namespace bench

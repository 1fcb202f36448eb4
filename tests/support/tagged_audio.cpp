/*
 * Writes small silent audio files with chosen tags and pictures. writeAudio goes by the suffix: it
 * first writes bare audio, made here or by makeWav, and then reopens the file with TagLib to add
 * the tags, so the tagging helpers need a valid file on disk. writeMatroska instead builds the
 * whole container with libavformat in one pass, with metadata and attachments set before the
 * header is written. All of them report failure as false and may leave a partial or untagged file
 * behind.
 */
#include "support/tagged_audio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "support/wav_file.h"

namespace fixture {

namespace {

// Goes through wide characters so that text outside Latin-1 survives; TagLib reads a plain narrow
// string as Latin-1 by default.
TagLib::String tl(const QString& text) { return TagLib::String(text.toStdWString()); }

TagLib::ByteVector tlBytes(const QByteArray& bytes)
{
    return TagLib::ByteVector(bytes.constData(), uint(bytes.size()));
}

QByteArray encodedPath(const QString& path) { return QFile::encodeName(path); }

// A FLAC stream header alone: STREAMINFO of one second at 44.1 kHz, no frames.
QByteArray flacBytes()
{
    QByteArray bytes("fLaC");
    bytes.append(char(0x80)).append(char(0)).append(char(0)).append(char(34));  // last block, STREAMINFO, 34 bytes
    QByteArray info(34, '\0');
    // Smallest and largest block size; the six bytes after them, the frame sizes, stay zero, which
    // means unknown.
    qToBigEndian<quint16>(4096, info.data());
    qToBigEndian<quint16>(4096, info.data() + 2);
    // 20 bits sample rate, 3 bits channels - 1, 5 bits bits per sample - 1,
    // 36 bits total samples.
    const quint64 sampleRate = 44100, channels = 1, bits = 16, samples = 44100;
    // The shifts are the widths to the right of each field: 5 + 36 = 41 for the channels and 3 + 5
    // + 36 = 44 for the rate. 44100 samples at 44100 Hz make the one second.
    const quint64 packed = (sampleRate << 44) | ((channels - 1) << 41) | ((bits - 1) << 36) | samples;
    // Offset 10 follows two block sizes of 2 bytes and two frame sizes of 3. The 16 bytes left
    // after these 8 are the MD5 sum, where zero means not computed.
    qToBigEndian<quint64>(packed, info.data() + 10);
    return bytes + info;
}

// Empty texts and numbers of zero or less are left out, so they produce no field at all. Several
// artists or performers stay separate values under one key.
TagLib::PropertyMap propertiesOf(const Tags& tags)
{
    TagLib::PropertyMap map;
    const auto put = [&map](const char* key, const QString& value) {
        if (!value.isEmpty()) map.insert(key, TagLib::StringList(tl(value)));
    };
    put("TITLE", tags.title);
    put("ALBUM", tags.album);
    put("ALBUMARTIST", tags.albumArtist);
    put("DATE", tags.date);
    put("LYRICS", tags.lyrics);
    if (tags.track > 0) put("TRACKNUMBER", QString::number(tags.track));
    if (tags.disc > 0) put("DISCNUMBER", QString::number(tags.disc));
    if (!tags.artists.isEmpty()) {
        TagLib::StringList artists;
        for (const QString& artist : tags.artists) artists.append(tl(artist));
        map.insert("ARTIST", artists);
    }
    if (!tags.performers.isEmpty()) {
        TagLib::StringList performers;
        for (const QString& performer : tags.performers) performers.append(tl(performer));
        map.insert("PERFORMER:VOCALS", performers);
    }
    return map;
}

// Judged by what would be written: tags with nothing but a track number of 0 count as empty, and
// the file is then left without a tag.
bool isEmpty(const Tags& tags) { return propertiesOf(tags).isEmpty() && tags.pictures.isEmpty(); }

void addId3v2Pictures(TagLib::ID3v2::Tag* tag, const Tags& tags)
{
    for (const Picture& picture : tags.pictures) {
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setType(picture.front ? TagLib::ID3v2::AttachedPictureFrame::FrontCover
                                     : TagLib::ID3v2::AttachedPictureFrame::Other);
        frame->setMimeType(tl(picture.mimeType));
        frame->setPicture(tlBytes(picture.data));
        // The tag takes ownership of the frame, so it is not deleted here.
        tag->addFrame(frame);
    }
}

bool tagMp3(const QString& path, const Tags& tags)
{
    TagLib::MPEG::File file(encodedPath(path).constData());
    if (!file.isValid()) return false;
    // `true` creates the tag, which the freshly written file does not have yet.
    file.ID3v2Tag(true)->setProperties(propertiesOf(tags));
    addId3v2Pictures(file.ID3v2Tag(), tags);
    return file.save(TagLib::MPEG::File::ID3v2);
}

bool tagFlac(const QString& path, const Tags& tags)
{
    TagLib::FLAC::File file(encodedPath(path).constData());
    if (!file.isValid()) return false;
    file.xiphComment(true)->setProperties(propertiesOf(tags));
    for (const Picture& picture : tags.pictures) {
        auto* flacPicture = new TagLib::FLAC::Picture;
        flacPicture->setType(picture.front ? TagLib::FLAC::Picture::FrontCover : TagLib::FLAC::Picture::Other);
        flacPicture->setMimeType(tl(picture.mimeType));
        flacPicture->setData(tlBytes(picture.data));
        // The file owns the picture from here on.
        file.addPicture(flacPicture);
    }
    return file.save();
}

bool tagWav(const QString& path, const Tags& tags, WavTagKind kind)
{
    TagLib::RIFF::WAV::File file(encodedPath(path).constData());
    if (!file.isValid()) return false;
    if (kind == WavTagKind::Id3v2) {
        file.ID3v2Tag()->setProperties(propertiesOf(tags));
        addId3v2Pictures(file.ID3v2Tag(), tags);
        return file.save(TagLib::RIFF::WAV::File::ID3v2);
    }
    // The INFO list gets only the five fields below; pictures, album artist, disc, performers and
    // lyrics are not written in this form.
    TagLib::RIFF::Info::Tag* info = file.InfoTag();
    const auto put = [info](const char* chunk, const QString& value) {
        if (!value.isEmpty()) info->setFieldText(chunk, tl(value));
    };
    put("INAM", tags.title);
    // One chunk holds one text, so several artists are joined: "A" and "B" become "A; B".
    put("IART", tags.artists.join(QStringLiteral("; ")));
    put("IPRD", tags.album);
    put("ICRD", tags.date);
    if (tags.track > 0) put("IPRT", QString::number(tags.track));
    return file.save(TagLib::RIFF::WAV::File::Info);
}

}  // namespace

QByteArray silentMp3(int ms)
{
    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, no padding: 417 bytes and
    // 1152 samples a frame; all-zero side information decodes as silence.
    constexpr double kFrameMs = 1152 * 1000.0 / 44100;
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x00);
    // A frame lasts about 26.12 ms, so 1045 ms gives 40 frames; even 0 ms gives one, so the result
    // is never empty.
    return frame.repeated(std::max(1, int(std::lround(ms / kFrameMs))));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The suffix is matched without regard to case, and one other than mp3, flac or wav gives false
// with nothing written. `wavTags` matters only for wav.
bool writeAudio(const QString& path, const Tags& tags, WavTagKind wavTags)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mp3")) {
        // Forty frames, about one second.
        return writeFile(path, silentMp3(1045)) && (isEmpty(tags) || tagMp3(path, tags));
    }
    if (suffix == QLatin1String("flac")) {
        return writeFile(path, flacBytes()) && (isEmpty(tags) || tagFlac(path, tags));
    }
    if (suffix == QLatin1String("wav")) {
        return writeFile(path, makeWav(1000, 8000, 1, 0)) && (isEmpty(tags) || tagWav(path, tags, wavTags));
    }
    return false;
}

bool writeMatroska(const QString& path, const Tags& tags)
{
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, nullptr, "matroska", nullptr) < 0) return false;
    // Runs on every return below. The output is closed before the context that points to it is
    // freed; `pb` is still null if opening never happened.
    const auto cleanup = qScopeGuard([&context] {
        if (context->pb) avio_closep(&context->pb);
        avformat_free_context(context);
    });

    AVStream* audio = avformat_new_stream(context, nullptr);
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    audio->codecpar->sample_rate = 8000;
    audio->codecpar->bits_per_coded_sample = 16;
    av_channel_layout_default(&audio->codecpar->ch_layout, 1);
    audio->time_base = AVRational{1, 1000};

    for (const Picture& picture : tags.pictures) {
        AVStream* attachment = avformat_new_stream(context, nullptr);
        attachment->codecpar->codec_type = AVMEDIA_TYPE_ATTACHMENT;
        // Must come from FFmpeg's allocator, because freeing the context frees it too. The zeroed
        // padding is required behind extradata and is not counted in extradata_size.
        attachment->codecpar->extradata =
            static_cast<uint8_t*>(av_mallocz(size_t(picture.data.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
        memcpy(attachment->codecpar->extradata, picture.data.constData(), size_t(picture.data.size()));
        attachment->codecpar->extradata_size = int(picture.data.size());
        // A front picture of type "image/png" becomes "cover.png"; any type that does not end in
        // "png" gets ".jpg".
        const QString extension =
            picture.mimeType.endsWith(QLatin1String("png")) ? QStringLiteral(".png") : QStringLiteral(".jpg");
        const QString name = (picture.front ? QStringLiteral("cover") : QStringLiteral("back")) + extension;
        av_dict_set(&attachment->metadata, "filename", name.toUtf8().constData(), 0);
        av_dict_set(&attachment->metadata, "mimetype", picture.mimeType.toUtf8().constData(), 0);
    }

    const auto put = [context](const char* key, const QString& value) {
        if (!value.isEmpty()) av_dict_set(&context->metadata, key, value.toUtf8().constData(), 0);
    };
    put("title", tags.title);
    put("artist", tags.artists.join(QStringLiteral("; ")));
    put("album", tags.album);
    put("album_artist", tags.albumArtist);
    put("date", tags.date);
    put("lyrics", tags.lyrics);
    if (tags.track > 0) put("track", QString::number(tags.track));
    if (tags.disc > 0) put("disc", QString::number(tags.disc));

    if (avio_open(&context->pb, encodedPath(path).constData(), AVIO_FLAG_WRITE) < 0) return false;
    // Streams and metadata must be complete by now, since the header carries them. This call may
    // also replace the stream's time base, which is why the packet times below are rescaled to it.
    if (avformat_write_header(context, nullptr) < 0) return false;
    const int packets = 10;  // 100 ms each
    for (int i = 0; i < packets; ++i) {
        AVPacket* packet = av_packet_alloc();
        // 8000 samples a second of 2 bytes each, mono, make 1600 bytes in 100 ms; zeros are
        // silence in signed PCM.
        if (av_new_packet(packet, 1600) < 0) return false;
        memset(packet->data, 0, 1600);
        packet->stream_index = audio->index;
        // Packet 3 starts at 300 ms; the ten packets together last one second.
        packet->pts = packet->dts = av_rescale_q(i * 100, AVRational{1, 1000}, audio->time_base);
        packet->duration = av_rescale_q(100, AVRational{1, 1000}, audio->time_base);
        const int written = av_write_frame(context, packet);
        av_packet_free(&packet);
        if (written < 0) return false;
    }
    // Finishes the file while the output is still open; the guard closes it only after this.
    return av_write_trailer(context) >= 0;
}

}  // namespace fixture

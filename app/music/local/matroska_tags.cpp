/*
 * Reads the tags, length and pictures of a Matroska file through the functions of AvformatApi.
 * readMatroskaTags opens the input, gives it to an owner that closes it on return, picks the first
 * audio stream and looks up one field after another with tag. The dictionaries and picture bytes
 * belong to the open context, so they are copied into Qt types before it closes.
 */
#include "music/local/matroska_tags.h"

#include <QFile>
#include <QFileInfo>
#include <initializer_list>

#include "core/file_names.h"
#include "music/local/avformat_api.h"

namespace local {

namespace {

struct InputCloser {
    const AvformatApi* av = nullptr;
    // The close function wants the address of a pointer and gets that of the parameter; unique_ptr
    // does not call this for a null context.
    void operator()(AVFormatContext* context) const { av->closeInput(&context); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

// The first of the given keys that the file or, failing that, its first audio
// track carries. Key lookup ignores case; Matroska tags come upper-case.
std::optional<QString> tag(const AvformatApi& av, const AVFormatContext* context, const AVStream* audio,
                           std::initializer_list<const char*> keys)
{
    // The file's dictionary is tried with every key before the track's, so a "year" on the file
    // wins over a "date" on the track. Without an audio track the second dictionary is null, and
    // the lookup finds nothing.
    for (const AVDictionary* dictionary : {context->metadata, audio ? audio->metadata : nullptr}) {
        for (const char* key : keys) {
            if (const AVDictionaryEntry* entry = av.dictGet(dictionary, key, nullptr, 0))
                return QString::fromUtf8(entry->value);
        }
    }
    return std::nullopt;
}

QList<EmbeddedPicture> attachedPictures(const AvformatApi& av, const AVFormatContext* context)
{
    QList<EmbeddedPicture> pictures;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        // libavformat presents each cover as a stream of its own, with the whole image in
        // attached_pic.
        if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) || stream->attached_pic.size <= 0) continue;
        const AVDictionaryEntry* mime = av.dictGet(stream->metadata, "mimetype", nullptr, 0);
        const AVDictionaryEntry* name = av.dictGet(stream->metadata, "filename", nullptr, 0);
        // By Matroska convention the attachment named cover.* is the front.
        const bool front =
            name && QFileInfo(QString::fromUtf8(name->value)).baseName().toLower() == QLatin1String("cover");
        pictures.append(
            {front, mime ? QString::fromUtf8(mime->value) : QString(),
             QByteArray(reinterpret_cast<const char*>(stream->attached_pic.data), stream->attached_pic.size)});
    }
    return pictures;
}

}  // namespace

std::optional<AudioTags> readMatroskaTags(const QString& path, bool withPictures)
{
    const AvformatApi* av = avformatApi();
    if (!av) return std::nullopt;
    const AVInputFormat* format = av->findInputFormat("matroska");
    if (!format) return std::nullopt;
    // Only the local file itself may be opened, whatever the file contains.
    AVDictionary* options = nullptr;
    av->dictSet(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    // The explicit protocol keeps a colon in the path from being read as the end of a protocol
    // name.
    const QByteArray url = QByteArrayLiteral("file:") + file_names::toNative(path);
    const int opened = av->openInput(&raw, url.constData(), format, &options);
    // Opening leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av->dictFree(&options);
    // libavformat frees the context itself when opening fails, so the owner below is made only
    // after success.
    if (opened < 0) return std::nullopt;
    const Input input(raw, InputCloser{av});

    const AVStream* audio = nullptr;
    for (unsigned i = 0; i < input->nb_streams && !audio; ++i) {
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) audio = input->streams[i];
    }

    AudioTags tags;
    tags.title = tag(*av, input.get(), audio, {"title"});
    tags.artist = tag(*av, input.get(), audio, {"artist"});
    if (auto performer = tag(*av, input.get(), audio, {"performer"})) tags.performers.append(*performer);
    tags.album = tag(*av, input.get(), audio, {"album"});
    // Files spell this key in several ways; the order of the list decides which one wins when a
    // dictionary has more than one.
    tags.albumArtist = tag(*av, input.get(), audio, {"album_artist", "albumartist", "ALBUM/ARTIST"});
    tags.date = tag(*av, input.get(), audio, {"date", "DATE_RELEASED", "year"});
    tags.lyrics = tag(*av, input.get(), audio, {"lyrics"});
    tags.discNumber = leadingNumber(tag(*av, input.get(), audio, {"disc", "discnumber"}).value_or(QString()));
    tags.trackNumber = leadingNumber(tag(*av, input.get(), audio, {"track", "tracknumber"}).value_or(QString()));
    // The duration counts microseconds: 185250000 gives 185250 ms. An unknown or zero one leaves
    // durationMs at its default.
    if (input->duration != AV_NOPTS_VALUE && input->duration > 0) tags.durationMs = input->duration / 1000;
    if (withPictures) tags.pictures = attachedPictures(*av, input.get());
    return tags;
}

}  // namespace local

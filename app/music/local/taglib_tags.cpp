/*
 * Turns a stream that TagLib recognises into AudioTags. readTagLibTags lets FileRef choose the
 * file class, gathers the text fields in one PropertyMap and looks them up by upper-case key,
 * whatever the format. Pictures take another way: pictures tests for the concrete class and hands
 * its tag to the helper for that layout, which appends to a common list. Tags and frames belong to
 * the file object, so text and image bytes are copied into Qt types before it goes.
 */
#include "music/local/taglib_tags.h"

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

namespace local {

namespace {

QString toQString(const TagLib::String& text) { return QString::fromStdWString(text.toWString()); }

QByteArray toQByteArray(const TagLib::ByteVector& bytes) { return QByteArray(bytes.data(), bytes.size()); }

// The first value of a property, or all values joined with "; " where a field
// may hold several names (splitArtists takes them apart again).
std::optional<QString> property(const TagLib::PropertyMap& map, const char* key, bool joinAll = false)
{
    const auto found = map.find(key);
    if (found == map.end() || found->second.isEmpty()) return std::nullopt;
    // Without joinAll further values are dropped: a title stored as "A" and "B" gives "A", while
    // an artist read with joinAll gives "A; B".
    if (!joinAll) return toQString(found->second.front());
    QStringList values;
    for (const TagLib::String& value : found->second) values.append(toQString(value));
    return values.join(QStringLiteral("; "));
}

// The first property whose key is the prefix itself or the prefix and ":"
// (ID3v2 lyrics and credits carry a description after the colon).
std::optional<QString> prefixedProperty(const TagLib::PropertyMap& map, const QString& prefix)
{
    // The exact key wins over one with a description. Among several descriptions the map's key
    // order decides, and the colon in the test keeps a longer word such as LYRICSX from matching.
    if (auto exact = property(map, prefix.toLatin1().constData())) return exact;
    for (const auto& [key, values] : map) {
        if (!values.isEmpty() && toQString(key).startsWith(prefix + QLatin1Char(':'))) return toQString(values.front());
    }
    return std::nullopt;
}

QStringList performers(const TagLib::PropertyMap& map)
{
    QStringList result;
    for (const auto& [key, values] : map) {
        const QString name = toQString(key);
        // Takes "PERFORMER" and keys like "PERFORMER:VIOLIN", whose part after the colon is not
        // kept. The colon stops other keys that merely begin with the word.
        if (name != QLatin1String("PERFORMER") && !name.startsWith(QLatin1String("PERFORMER:"))) continue;
        for (const TagLib::String& value : values) result.append(toQString(value));
    }
    return result;
}

// WAV files carry an ID3v2 chunk, a RIFF INFO list or both; ID3v2 wins per
// field.
TagLib::PropertyMap wavProperties(TagLib::RIFF::WAV::File& file)
{
    // The map is a copy, so filling its gaps below does not alter the tag held by the file.
    TagLib::PropertyMap map = file.hasID3v2Tag() ? file.ID3v2Tag()->properties() : TagLib::PropertyMap();
    if (!file.hasInfoTag()) return map;
    const TagLib::RIFF::Info::Tag* info = file.InfoTag();
    const auto fill = [&map, info](const char* key, const char* chunk) {
        const TagLib::String value = info->fieldText(chunk);
        // A field is filled only while its key is absent. This gives ID3v2 its precedence and
        // makes the order of the fill calls matter.
        if (!value.isEmpty() && !map.contains(key)) map.insert(key, TagLib::StringList(value));
    };
    fill("TITLE", "INAM");
    fill("ARTIST", "IART");
    fill("ALBUM", "IPRD");
    fill("DATE", "ICRD");
    // Both chunks may hold the track number; IPRT is tried first, and ITRK then counts only when
    // IPRT gave nothing.
    fill("TRACKNUMBER", "IPRT");
    fill("TRACKNUMBER", "ITRK");
    return map;
}

void addId3v2Pictures(const TagLib::ID3v2::Tag* tag, QList<EmbeddedPicture>& pictures)
{
    // An MPEG file without an ID3v2 tag gives null here.
    if (!tag) return;
    for (const TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
        // The list is typed by the base class, so a frame that TagLib holds as another type is
        // passed over.
        const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (!picture) continue;
        pictures.append({picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover,
                         toQString(picture->mimeType()), toQByteArray(picture->picture())});
    }
}

// Serves both the picture blocks of FLAC files and the pictures inside Xiph comments, which TagLib
// gives as the same type. The pictures stay the property of their file or tag; only their bytes
// are copied.
void addFlacPictures(const TagLib::List<TagLib::FLAC::Picture*>& list, QList<EmbeddedPicture>& pictures)
{
    for (const TagLib::FLAC::Picture* picture : list) {
        pictures.append({picture->type() == TagLib::FLAC::Picture::FrontCover, toQString(picture->mimeType()),
                         toQByteArray(picture->data())});
    }
}

void addXiphPictures(TagLib::Ogg::XiphComment* tag, QList<EmbeddedPicture>& pictures)
{
    if (tag) addFlacPictures(tag->pictureList(), pictures);
}

QString mp4MimeType(TagLib::MP4::CoverArt::Format format)
{
    switch (format) {
        case TagLib::MP4::CoverArt::PNG: return QStringLiteral("image/png");
        case TagLib::MP4::CoverArt::BMP: return QStringLiteral("image/bmp");
        case TagLib::MP4::CoverArt::GIF: return QStringLiteral("image/gif");
        // Covers JPEG and also formats TagLib could not tell, so a cover always gets some image
        // type.
        default: return QStringLiteral("image/jpeg");
    }
}

void addMp4Pictures(TagLib::MP4::Tag* tag, QList<EmbeddedPicture>& pictures)
{
    // Without this test a missing cover would be looked up as if it were there.
    if (!tag || !tag->contains("covr")) return;
    // MP4 cover atoms carry no picture type; they are the album's front.
    for (const TagLib::MP4::CoverArt& cover : tag->item("covr").toCoverArtList())
        pictures.append({true, mp4MimeType(cover.format()), toQByteArray(cover.data())});
}

// APE cover items hold a file name, a NUL and the image bytes.
void addApePictures(TagLib::APE::Tag* tag, QList<EmbeddedPicture>& pictures)
{
    if (!tag) return;
    for (const auto& [key, item] : tag->itemListMap()) {
        const QString name = toQString(key);
        // The prefix takes in other covers too, such as "COVER ART (BACK)"; only the exact front
        // key sets the front flag below. TagLib keeps these keys in upper case, so a plain
        // comparison is enough.
        if (!name.startsWith(QLatin1String("COVER ART")) || item.type() != TagLib::APE::Item::Binary) continue;
        const TagLib::ByteVector bytes = item.binaryData();
        // For "a.png", NUL, image the separator is 5: bytes 0 to 4 are the name and the image
        // starts at 6. With no NUL the two cannot be told apart, and the item is skipped.
        const int separator = bytes.find('\0');
        if (separator < 0) continue;
        const QString fileName = toQString(TagLib::String(bytes.mid(0, separator), TagLib::String::UTF8)).toLower();
        // The item names no image type, so it is derived from the file name, with JPEG for any
        // other ending.
        const QString mimeType = fileName.endsWith(QLatin1String(".png"))    ? QStringLiteral("image/png")
                                 : fileName.endsWith(QLatin1String(".webp")) ? QStringLiteral("image/webp")
                                                                             : QStringLiteral("image/jpeg");
        pictures.append({name == QLatin1String("COVER ART (FRONT)"), mimeType, toQByteArray(bytes.mid(separator + 1))});
    }
}

// Formats without a branch here give an empty list, though their text fields are still read. A new
// format needs its class tested here and a helper that knows its picture layout.
QList<EmbeddedPicture> pictures(TagLib::File* file)
{
    QList<EmbeddedPicture> result;
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        addId3v2Pictures(mpeg->ID3v2Tag(), result);
    } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        addFlacPictures(flac->pictureList(), result);
        // The comment is asked only when the file has no picture blocks, so a cover stored both
        // ways is not listed twice.
        if (result.isEmpty()) addXiphPictures(flac->xiphComment(), result);
    } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        addMp4Pictures(mp4->tag(), result);
    } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
        addId3v2Pictures(wav->ID3v2Tag(), result);
    } else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) {
        addId3v2Pictures(aiff->tag(), result);
    } else if (auto* ape = dynamic_cast<TagLib::APE::File*>(file)) {
        addApePictures(ape->APETag(), result);
    } else if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file)) {
        addXiphPictures(vorbis->tag(), result);
    } else if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(file)) {
        addXiphPictures(opus->tag(), result);
    } else if (auto* oggFlac = dynamic_cast<TagLib::Ogg::FLAC::File*>(file)) {
        addXiphPictures(oggFlac->tag(), result);
    } else if (auto* speex = dynamic_cast<TagLib::Ogg::Speex::File*>(file)) {
        addXiphPictures(speex->tag(), result);
    }
    return result;
}

}  // namespace

std::optional<AudioTags> readTagLibTags(TagLib::IOStream& stream, bool withPictures)
{
    // FileRef does not take over the stream, which must outlive it. It does own the file object,
    // so `file` and everything reached through it are valid only until this function returns.
    const TagLib::FileRef ref(&stream, true, TagLib::AudioProperties::Average);
    TagLib::File* file = ref.file();
    if (!file || !file->isValid()) return std::nullopt;

    auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file);
    // WAV goes through wavProperties so that its INFO list can fill fields the ID3v2 tag lacks.
    const TagLib::PropertyMap map = wav ? wavProperties(*wav) : file->properties();

    AudioTags tags;
    tags.title = property(map, "TITLE");
    tags.artist = property(map, "ARTIST", true);
    tags.performers = performers(map);
    tags.album = property(map, "ALBUM");
    tags.albumArtist = property(map, "ALBUMARTIST");
    tags.date = property(map, "DATE");
    tags.lyrics = prefixedProperty(map, QStringLiteral("LYRICS"));
    // Last resort, after "LYRICS" and "LYRICS:" with a description.
    if (!tags.lyrics) tags.lyrics = property(map, "UNSYNCEDLYRICS");
    tags.discNumber = leadingNumber(property(map, "DISCNUMBER").value_or(QString()));
    tags.trackNumber = leadingNumber(property(map, "TRACKNUMBER").value_or(QString()));
    // A file may come without audio properties; durationMs then keeps its default.
    if (const TagLib::AudioProperties* audio = file->audioProperties()) tags.durationMs = audio->lengthInMilliseconds();
    if (withPictures) tags.pictures = pictures(file);
    return tags;
}

}  // namespace local

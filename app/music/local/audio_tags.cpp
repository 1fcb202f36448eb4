/*
 * Reads a file's tags with the reader that fits its content and limits the size of what comes
 * back. readAudioTags opens the file, looks at its first bytes to choose between the Matroska
 * reader and TagLib, and passes either result through the same bounds.
 */
#include "music/local/audio_tags.h"

#include <QFile>
#include <QRegularExpression>
#include <taglib/tfilestream.h>

#include "core/file_names.h"
#include "core/text_cut.h"
#include "music/local/matroska_tags.h"
#include "music/local/taglib_tags.h"

namespace local {

namespace {

// Matroska and WebM files begin with the EBML magic number.
bool isMatroska(TagLib::IOStream& stream)
{
    static const TagLib::ByteVector magic("\x1A\x45\xDF\xA3", 4);
    // A file shorter than four bytes yields a shorter block and so does not match. The rewind lets
    // the TagLib reader start from the beginning.
    const bool matroska = stream.readBlock(4) == magic;
    stream.seek(0);
    return matroska;
}

void cut(std::optional<QString>& text, qsizetype max)
{
    if (text) *text = text_cut::cut(*text, max);
}

std::optional<AudioTags> bounded(std::optional<AudioTags> tags)
{
    if (!tags) return tags;
    for (std::optional<QString>* text : {&tags->title, &tags->artist, &tags->album, &tags->albumArtist, &tags->date})
        cut(*text, kMaxTagChars);
    if (tags->performers.size() > kMaxPerformers) tags->performers.resize(kMaxPerformers);
    for (QString& performer : tags->performers) performer = text_cut::cut(performer, kMaxTagChars);
    cut(tags->lyrics, kMaxLyricsTagChars);
    return tags;
}

}  // namespace

std::optional<AudioTags> readAudioTags(const QString& path, bool withPictures)
{
    try {
        TagLib::FileStream stream(file_names::toNative(path).constData(), true);
        if (!stream.isOpen()) return std::nullopt;
        if (isMatroska(stream)) return bounded(readMatroskaTags(path, withPictures));
        return bounded(readTagLibTags(stream, withPictures));
    } catch (const std::exception&) {
        // A reader that throws (out of memory on a broken file) means no tags.
        return std::nullopt;
    }
}

// At most nine digits are taken, so toInt cannot overflow: "3/12" gives 3, and "1234567890" gives
// 123456789.
int leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d{1,9})"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace local

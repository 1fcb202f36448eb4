#include "music/local/audio_tags.h"

#include <QFile>
#include <QRegularExpression>
#include <taglib/tfilestream.h>

#include "music/local/matroska_tags.h"
#include "music/local/taglib_tags.h"

namespace local {

namespace {

// Matroska and WebM files begin with the EBML magic number.
bool isMatroska(TagLib::IOStream& stream)
{
    static const TagLib::ByteVector magic("\x1A\x45\xDF\xA3", 4);
    const bool matroska = stream.readBlock(4) == magic;
    stream.seek(0);
    return matroska;
}

}  // namespace

std::optional<AudioTags> readAudioTags(const QString& path, bool withPictures)
{
    try {
        TagLib::FileStream stream(QFile::encodeName(path).constData(), true);
        if (!stream.isOpen()) return std::nullopt;
        if (isMatroska(stream)) return readMatroskaTags(path, withPictures);
        return readTagLibTags(stream, withPictures);
    } catch (const std::exception&) {
        // A reader that throws (out of memory on a broken file) means no tags.
        return std::nullopt;
    }
}

int leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d{1,9})"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace local

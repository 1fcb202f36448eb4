/*
 * Finds the lyrics of a track in .lrc files beside it or in its own tag. sidecarLyrics and
 * embeddedLyricsText read from disk and do not depend on each other, while lyricsFromEmbedded only
 * judges text already at hand. The lyrics are handed on as text; parsing serves here just to test
 * for timed lines.
 */
#include "music/local/lyrics_files.h"

#include <QFileInfo>
#include <QStringDecoder>

#include "core/files.h"
#include "music/local/audio_tags.h"
#include "music/local/folder_scan.h"
#include "music/local/library_paths.h"
#include "music/lrc.h"

namespace local {

namespace {

// Far beyond any lyrics; a larger "lyrics" file is not one.
constexpr qint64 kMaxLyricsFileBytes = qint64(16) * 1024 * 1024;

// The path without the last extension of its file name.
QString withoutExtension(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot that opens the file name starts no extension: in "/m/.a" the slash is at 2 and the dot
    // at 3, 3 > 3 fails, and the path stays whole. A dot in a folder name fails the same way.
    return dot > slash + 1 ? path.left(dot) : path;
}

std::optional<QString> readUtf8Text(const QString& path)
{
    if (!pathExists(path)) return std::nullopt;
    QByteArray bytes;
    try {
        bytes = files::readAll(path, kMaxLyricsFileBytes);
    } catch (const files::FileError& error) {
        throw FileSystemError(QStringLiteral("Cannot read file"), path, error.reason());
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

std::optional<Lyrics> sidecarLyrics(const QString& trackPath)
{
    const QString base = withoutExtension(trackPath);
    const std::optional<QString> lrc = readUtf8Text(base + QStringLiteral(".lrc"));
    if (!lrc) return std::nullopt;
    // A translation that is missing or not valid UTF-8 becomes an empty one and does not cost the
    // main lyrics.
    const std::optional<QString> translation = readUtf8Text(base + QStringLiteral(".trans.lrc"));
    return Lyrics{*lrc, translation.value_or(QString()), {}};
}

QString embeddedLyricsText(const QString& trackPath)
{
    const std::optional<AudioTags> tags = readAudioTags(trackPath, false);
    return tags ? tags->lyrics.value_or(QString()) : QString();
}

Lyrics lyricsFromEmbedded(const QString& text)
{
    try {
        if (lrc::parseLrc(text).isEmpty()) return {};
    } catch (const lrc::LrcFormatError&) {
        return {};
    }
    return Lyrics{text, QString(), {}};
}

}  // namespace local

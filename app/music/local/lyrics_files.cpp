#include "music/local/lyrics_files.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "music/local/audio_tags.h"
#include "music/local/folder_scan.h"
#include "music/lrc.h"

namespace local {

namespace {

// The path without the last extension of its file name.
QString withoutExtension(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? path.left(dot) : path;
}

std::optional<QString> readUtf8Text(const QString& path)
{
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Cannot open file"), path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileSystemError(QStringLiteral("Cannot read file"), path, file.errorString());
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

/*
 * Judges a server's answer by its media type and picks the extension under which its audio is
 * stored. mimeTypeOf() has to come first, since the other two functions compare its result
 * literally with lower-case names.
 */
#include "cache/audio_extension.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace audio_cache {

namespace {

// Accepts "mp3", " .FLAC " and the like; gives "" for anything else.
QString asExtension(const QString& text)
{
    // The result becomes part of a file name, so only one to eight letters and digits pass. A type
    // such as "audio/mpeg" gives "" because of its slash, and extensionFor() moves on to its next
    // source.
    static const QRegularExpression shape(QStringLiteral("^[a-z0-9]{1,8}$"));
    QString candidate = text.trimmed().toLower();
    if (candidate.startsWith(QLatin1Char('.'))) candidate.remove(0, 1);
    return shape.match(candidate).hasMatch() ? candidate : QString();
}

// The extension of the last path segment with its dot, "" when there is none
// (a name that starts with its only dot has none).
QString pathExtension(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "/a/b.tar.gz" gives ".gz"; "/a/.mp3" has its dot at 0 and "/a/song" has none (-1), so both
    // give "".
    return dot <= 0 ? QString() : name.mid(dot);
}

}  // namespace

QString mimeTypeOf(const QByteArray& contentType)
{
    // "Audio/MPEG; rate=44100" becomes "audio/mpeg", and an empty value stays empty.
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArray type = semicolon < 0 ? contentType : contentType.left(semicolon);
    return QString::fromLatin1(type.trimmed()).toLower();
}

bool isUnsupportedMime(const QString& mime)
{
    static const QSet<QString> refused = {
        QStringLiteral("text/html"),
        QStringLiteral("text/plain"),
        QStringLiteral("application/json"),
        QStringLiteral("application/vnd.apple.mpegurl"),
        QStringLiteral("application/x-mpegurl"),
        QStringLiteral("audio/mpegurl"),
        QStringLiteral("application/dash+xml"),
    };
    // An empty type is not in the set, so an answer without a Content-Type is accepted.
    return refused.contains(mime);
}

QString extensionFor(const QString& streamType, const QUrl& url, const QString& mime)
{
    if (QString fromType = asExtension(streamType); !fromType.isEmpty()) return fromType;
    // The path leaves out the query, so "/t/1.flac?sig=a.b" still gives "flac".
    if (QString fromPath = asExtension(pathExtension(url.path())); !fromPath.isEmpty()) return fromPath;
    static const QHash<QString, QString> byMime = {
        {QStringLiteral("audio/mpeg"), QStringLiteral("mp3")},
        {QStringLiteral("audio/flac"), QStringLiteral("flac")},
        {QStringLiteral("audio/x-flac"), QStringLiteral("flac")},
        {QStringLiteral("audio/mp4"), QStringLiteral("m4a")},
        {QStringLiteral("audio/x-m4a"), QStringLiteral("m4a")},
        {QStringLiteral("audio/ogg"), QStringLiteral("ogg")},
        {QStringLiteral("audio/wav"), QStringLiteral("wav")},
        {QStringLiteral("audio/x-wav"), QStringLiteral("wav")},
        {QStringLiteral("audio/aac"), QStringLiteral("aac")},
        {QStringLiteral("audio/opus"), QStringLiteral("opus")},
        {QStringLiteral("audio/webm"), QStringLiteral("webm")},
    };
    return byMime.value(mime, QStringLiteral("audio"));
}

}  // namespace audio_cache

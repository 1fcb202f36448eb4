/*
 * Works out the stream type, the scan filter, the album folder and the URI from the text of a path
 * alone; only the two checks at the end ask the file system. One extension table serves both the
 * filter and the type, so a name the filter accepts also has a stream type.
 */
#include "music/local/library_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cstring>

#include <sys/stat.h>

#include "core/file_names.h"

namespace local {

namespace {

const QHash<QString, QString>& streamTypes()
{
    static const QHash<QString, QString> types{
        {QStringLiteral("mp3"), QStringLiteral("mp3")},   {QStringLiteral("flac"), QStringLiteral("flac")},
        {QStringLiteral("m4a"), QStringLiteral("m4a")},   {QStringLiteral("mp4"), QStringLiteral("m4a")},
        {QStringLiteral("aac"), QStringLiteral("aac")},   {QStringLiteral("ogg"), QStringLiteral("ogg")},
        {QStringLiteral("opus"), QStringLiteral("opus")}, {QStringLiteral("wav"), QStringLiteral("wav")},
        {QStringLiteral("aif"), QStringLiteral("aiff")},  {QStringLiteral("aiff"), QStringLiteral("aiff")},
        {QStringLiteral("aifc"), QStringLiteral("aiff")}, {QStringLiteral("ape"), QStringLiteral("ape")},
    };
    return types;
}

// The text after the last dot of the file name, lower-cased; "" without one
// (a leading dot, as in ".mp3", starts a hidden name, not an extension).
QString extension(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // In "/music/.mp3" the slash is at 6 and the dot at 7, so nothing precedes the dot and the
    // result is empty. In "/a.b/song" the dot at 2 lies before the slash at 4 and belongs to a
    // folder. Without a slash the index is -1, and the same test holds.
    if (dot <= slash + 1) return {};
    return path.mid(dot + 1).toLower();
}

}  // namespace

QString streamType(const QString& path) { return streamTypes().value(extension(path)); }

bool isScannedAudioFile(const QString& fileName)
{
    return !fileName.startsWith(QLatin1String("._")) && streamTypes().contains(extension(fileName));
}

QString albumDir(const QString& path)
{
    static const QRegularExpression discFolder(QStringLiteral("^(cd|disc|disk)\\s*\\d+$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString folder = QFileInfo(path).path();
    // "/music/Album/CD1/01.flac" gives "/music/Album". The pattern is anchored at both ends, so a
    // folder named "CD1 bonus" stays an album folder of its own.
    if (discFolder.match(QFileInfo(folder).fileName()).hasMatch()) return QFileInfo(folder).path();
    return folder;
}

QString fileUri(const QString& path)
{
    if (path.isEmpty()) return {};
    // Every UTF-8 byte outside what a URI path may hold as it is (unreserved
    // characters, sub-delimiters, ":", "@" and "/") is percent-encoded;
    // QUrl would leave "[" and "]" alone.
    static constexpr char kHex[] = "0123456789ABCDEF";
    // strchr also finds the terminating zero of its list, so a zero byte would count as kept; the
    // loop tests for it first.
    const auto keeps = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::strchr("-._~!$&'()*+,;=:@/", c) != nullptr;
    };
    QByteArray uri = path.startsWith(QLatin1Char('/')) ? QByteArray("file://") : QByteArray("file:");
    const QByteArray bytes = file_names::toNative(path);
    // Room for the worst case, in which each byte becomes three characters.
    uri.reserve(uri.size() + bytes.size() * 3);
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c != 0 && keeps(c)) {
            uri.append(byte);
        } else {
            // The high four bits come first: a space, 0x20, becomes "%20".
            uri.append('%');
            uri.append(kHex[c >> 4]);
            uri.append(kHex[c & 0xF]);
        }
    }
    return QString::fromLatin1(uri);
}

// A relative path is taken from the current directory. The clean-up works on the text and resolves
// no symbolic links.
QString normalizedPath(const QString& path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

bool pathExists(const QString& path)
{
    // stat follows links, so a link whose target is gone counts as nothing there.
    struct stat info {};
    return ::stat(file_names::toNative(path).constData(), &info) == 0;
}

bool isRegularFile(const QString& path)
{
    struct stat info {};
    return ::stat(file_names::toNative(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace local

/*
 * Turns cache keys into folder and file names and deletes what belongs to a key prefix. The text
 * before a key's first slash names the folder and a hash of the whole key names the file. A prefix
 * is therefore matched by folder name, or inside a folder by reading the key stored in each JSON
 * file.
 */
#include "cache/cache_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include "core/lenient.h"

namespace cache {

namespace {

// 24 hex digits keep 96 of the hash's 160 bits.
constexpr qsizetype kStemLength = 24;

bool isSafeFolderChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '@' ||
           u == '.' || u == '-';
}

}  // namespace

QDateTime systemNow() { return QDateTime::currentDateTimeUtc(); }

QString safeFolderName(const QString& text)
{
    // Different texts can give the same name: "a:b" and "a_b" both become "a_b".
    QString out = text;
    for (QChar& c : out) {
        if (!isSafeFolderChar(c)) c = QLatin1Char('_');
    }
    return out;
}

QString namespaceOf(const QString& key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    // Keys without a slash share the folder "_".
    return slash < 0 ? QStringLiteral("_") : safeFolderName(key.left(slash));
}

QString sha1Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString fileStem(const QString& key) { return sha1Hex(key).left(kStemLength); }

void dropPrefixOnDisk(const QString& root, const QString& prefix,
                      const std::function<void(const QString& jsonPath, const Json& object)>& dropEntry)
{
    const QDir rootDir(root);
    if (!rootDir.exists()) return;

    const qsizetype slash = prefix.indexOf(QLatin1Char('/'));
    // Without a slash the prefix may cover several namespaces: "ab" removes the folders "ab" and
    // "abc" whole.
    if (slash < 0) {
        const QString folderPrefix = safeFolderName(prefix);
        const QStringList folders = rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& name : folders) {
            if (name.startsWith(folderPrefix)) files::removeTree(rootDir.filePath(name));
        }
        return;
    }

    const QString folder = rootDir.filePath(namespaceOf(prefix));
    if (!QFileInfo(folder).isDir()) return;
    // The prefix ends at its first slash, as in "ab/", and so covers the whole folder without
    // reading any file.
    if (prefix.size() == slash + 1) {
        files::removeTree(folder);
        return;
    }
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(".json"))) continue;
        const QString path = folder + QLatin1Char('/') + name;
        Json object;
        try {
            object = files::readJson(path);
        } catch (const std::exception&) {
            // The key of an unreadable file is unknown, so the file stays.
            continue;
        }
        if (object.is_object() && models::textForm(models::field(object, "key")).startsWith(prefix))
            dropEntry(path, object);
    }
}

}  // namespace cache

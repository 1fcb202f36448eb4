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

constexpr qsizetype kStemLength = 24;

std::filesystem::path fsPath(const QString& path) { return std::filesystem::path(QFile::encodeName(path).toStdString()); }

bool isSafeFolderChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '@' || u == '.' ||
           u == '-';
}

}  // namespace

QDateTime systemNow() { return QDateTime::currentDateTimeUtc(); }

QString safeFolderName(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (!isSafeFolderChar(c)) c = QLatin1Char('_');
    }
    return out;
}

QString namespaceOf(const QString& key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral("_") : safeFolderName(key.left(slash));
}

QString sha1Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString fileStem(const QString& key) { return sha1Hex(key).left(kStemLength); }

FileError::FileError(QString operation, QString path, QString reason)
    : operation_(std::move(operation)), path_(std::move(path)), reason_(std::move(reason))
{
}

QString FileError::text() const
{
    return QStringLiteral("%1 failed, path = '%2' (%3)").arg(operation_, path_, reason_);
}

void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path)) throw FileError(QStringLiteral("Creation of folder"), path, QStringLiteral("cannot create"));
}

void writeReplacing(const QString& path, const QString& tempPath, const QByteArray& bytes, Flush flush)
{
    QFile temp(tempPath);
    if (!temp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(QStringLiteral("Opening"), tempPath, temp.errorString());
    bool written = temp.write(bytes) == bytes.size() && temp.flush();
    QString reason = temp.errorString();
    if (written && flush == Flush::ToDisk && ::fsync(temp.handle()) != 0) {
        written = false;
        reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    temp.close();
    if (!written) {
        QFile::remove(tempPath);
        throw FileError(QStringLiteral("Writing"), tempPath, reason);
    }
    try {
        replaceFile(tempPath, path);
    } catch (...) {
        QFile::remove(tempPath);
        throw;
    }
}

void replaceFile(const QString& from, const QString& to)
{
    // rename(2) replaces the target in one step; QFile::rename refuses to.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw FileError(QStringLiteral("Rename to '%1'").arg(to), from, QString::fromLocal8Bit(std::strerror(errno)));
}

void removeFile(const QString& path)
{
    QFile file(path);
    if (file.remove() || !QFileInfo::exists(path)) return;
    throw FileError(QStringLiteral("Deletion"), path, file.errorString());
}

void removeQuietly(const QString& path) { QFile::remove(path); }

void removeTree(const QString& path)
{
    std::error_code error;
    std::filesystem::remove_all(fsPath(path), error);
    if (error) throw FileError(QStringLiteral("Deletion"), path, QString::fromStdString(error.message()));
}

void touch(const QString& path, const QDateTime& when)
{
    QFile file(path);
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) file.setFileTime(when, QFileDevice::FileModificationTime);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw FileError(QStringLiteral("Opening"), path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw FileError(QStringLiteral("Reading"), path, file.errorString());
    return bytes;
}

QList<FileEntry> listFiles(const QString& folder)
{
    QList<FileEntry> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        files.append({info.filePath(), info.size(), info.lastModified()});
    }
    return files;
}

void dropPrefixOnDisk(const QString& root, const QString& prefix,
                      const std::function<void(const QString& jsonPath, const Json& object)>& dropEntry)
{
    const QDir rootDir(root);
    if (!rootDir.exists()) return;

    const qsizetype slash = prefix.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        const QString folderPrefix = safeFolderName(prefix);
        const QStringList folders = rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& name : folders) {
            if (name.startsWith(folderPrefix)) removeTree(rootDir.filePath(name));
        }
        return;
    }

    const QString folder = rootDir.filePath(namespaceOf(prefix));
    if (!QFileInfo(folder).isDir()) return;
    if (prefix.size() == slash + 1) {
        removeTree(folder);
        return;
    }
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(".json"))) continue;
        const QString path = folder + QLatin1Char('/') + name;
        Json object;
        try {
            object = json::parse(readAll(path));
        } catch (const std::exception&) {
            continue;
        }
        if (object.is_object() && models::textForm(models::field(object, "key")).startsWith(prefix)) dropEntry(path, object);
    }
}

}  // namespace cache

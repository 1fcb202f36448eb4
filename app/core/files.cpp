#include "core/files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace files {

namespace {

constexpr auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto ownerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool write(const QString& path, const QByteArray& bytes, bool ownerOnly, QString* error)
{
    if (!makeOwnerOnlyPath(QFileInfo(path).absolutePath())) {
        if (error) *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    // Set on the temporary file, so the secret is never readable by others.
    if (ownerOnly && !file.setPermissions(ownerOnlyFile)) {
        file.cancelWriting();
        if (error) *error = QStringLiteral("cannot restrict the permissions of %1").arg(path);
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

bool makeOwnerOnlyPath(const QString& folder)
{
    if (QFileInfo(folder).isDir()) return true;
    // Create from the outermost missing folder inwards so every new one is owner-only.
    QStringList missing;
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo::exists(path)) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).path();
        if (parent == path) break;
        path = parent;
    }
    for (const QString& path : missing) {
        if (!QDir().mkdir(path) && !QDir(path).exists()) return false;
        QFile::setPermissions(path, ownerOnlyFolder);
    }
    return QDir(folder).exists();
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) { return write(path, bytes, false, error); }

bool writeOwnerOnly(const QString& path, const QByteArray& bytes, QString* error) { return write(path, bytes, true, error); }

}  // namespace files

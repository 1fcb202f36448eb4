/*
 * Small helpers that list, read, write and date files for tests, and draw one-colour pictures.
 */
#include "support/test_files.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

QStringList filesBelow(const QString& root)
{
    QStringList names;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) names.append(QDir(root).relativeFilePath(it.next()));
    // The directory iterator promises no order, so sorting makes lists comparable.
    names.sort();
    return names;
}

QByteArray png(QRgb color, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(color));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A file that cannot be opened reads the same as an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed QVERIFY returns from this helper only; the calling test function runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    // ReadWrite keeps the contents, which WriteOnly would truncate.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

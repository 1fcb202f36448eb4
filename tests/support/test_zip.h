#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Zip archives for installer tests, built in memory with libzip.
struct ZipEntry {
    enum Kind { File, Folder, SymLink };
    QString name;     // stored exactly as given, however hostile
    QByteArray data;  // a link's target for SymLink
    Kind kind = File;
};

QByteArray zipArchive(const QList<ZipEntry>& entries);

// The archive with every entry's declared uncompressed size (in the local and
// the central headers) replaced by `declared`.
QByteArray withDeclaredSizes(QByteArray archive, quint32 declared);

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QRgb>
#include <QSize>
#include <QStringList>

// The files below a folder, hidden ones included, as sorted relative paths.
QStringList filesBelow(const QString& root);

// A PNG image of one colour.
QByteArray png(QRgb color, QSize size = {4, 4});

// Whole-file reads and writes for fixtures; writeBytes creates the folders.
QByteArray fileBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
// Sets a file's modification time (fails the running test when it cannot).
void setModified(const QString& path, const QDateTime& when);

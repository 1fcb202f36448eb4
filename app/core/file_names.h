#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <optional>

// File names as the program holds them (QString) and as the system does
// (bytes, mostly UTF-8). A name that is not UTF-8, such as a folder of an
// old rip named in Latin-1, must still reach its file: each of its bytes that
// is not part of a well-formed character is held as one character of a
// private-use block, U+EF80 to U+EFFF for the bytes 0x80 to 0xFF, which turns
// back into that byte on the way to the system. Such a path survives JSON
// and the player file unchanged; shown(), not the path, is for the eye.
namespace file_names {

// The path as the system takes it.
QByteArray toNative(const QString& path);

// The path of a name or path the system gave; none when the name holds one
// of the block's characters itself, which would not come back the same.
std::optional<QString> fromNative(QByteArrayView native);

// The path with every byte held in the block shown as U+FFFD.
QString shown(const QString& path);

// The local path of a file URL, the bytes of its percent escapes read as
// the system's name; "" when the URL is no local file.
QString localFileOf(const QUrl& url);

}  // namespace file_names

#pragma once

// Text rules of the local library: folding for ids and search, artist
// splitting, tag cleaning, the file-name fallback and the cover-file hash.

#include <QString>
#include <QStringList>
#include <optional>

namespace local {

// Lower-cased, trimmed, every run of white space one blank.
QString fold(const QString& text);

// Names separated by ";", "/", "、" or NUL; parts trimmed, empty parts dropped.
// Commas, ampersands and "feat." stay inside a name.
QStringList splitArtists(const QString& text);

// A tag without NUL characters, trimmed; none when nothing is left.
std::optional<QString> cleanTag(const std::optional<QString>& tag);

struct FileNameFields {
    QString title;
    QString artist;
};

// "01. Artist - Title" without its extension gives (Title, Artist); a name
// without " - " is all title.
FileNameFields fieldsFromFileName(const QString& baseName);

// 64-bit FNV-1a over the UTF-16 code units, as 16 lower-case hex digits.
QString fnv1a(const QString& text);

}  // namespace local

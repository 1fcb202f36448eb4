#pragma once

#include <QByteArray>
#include <QString>

// Whole-file writes through a temporary file and a rename.
namespace files {

// Creates the parent folders (owner-only when they are new) and replaces the
// file with bytes. On failure returns false and describes it in *error.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error);

// As writeWhole, for files that hold secrets: the file is readable and
// writable by its owner only.
bool writeOwnerOnly(const QString& path, const QByteArray& bytes, QString* error);

// Creates a folder and its missing parents; new folders are owner-only.
bool makeOwnerOnlyPath(const QString& folder);

}  // namespace files

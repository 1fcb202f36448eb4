#pragma once

// Which files the local library holds and how their paths map to albums,
// stream types and URIs.

#include <QString>

namespace local {

// The stream type of a file by its extension ("flac", "m4a" ...); "" for a
// file the library does not scan.
QString streamType(const QString& path);

// An audio file the scan keeps: a known extension and not an "._" resource
// fork file.
bool isScannedAudioFile(const QString& fileName);

// The folder that groups an album's files: the file's folder, or its parent
// when the folder is a disc folder such as "CD1" or "Disc 2".
QString albumDir(const QString& path);

// The file URI of a path ("file:///music/a%20b.flac"); "" for "".
QString fileUri(const QString& path);

// An absolute path without "." and ".." parts or doubled separators.
QString normalizedPath(const QString& path);

// Whether something is at the path (a link counts by what it leads to), and
// whether that is a regular file. The path may hold names that are not UTF-8
// (see file_names).
bool pathExists(const QString& path);
bool isRegularFile(const QString& path);

}  // namespace local

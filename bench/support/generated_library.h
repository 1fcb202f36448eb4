// A generated library of tiny tagged MP3 files for the scan benchmarks.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace bench {

// The files of one generated album.
inline constexpr int kTracksPerAlbum = 10;

// `count` files of silence in albums of ten tracks below `root`, in
// "Artist <n>/Album <m>" folders (fifty artists, each track with a guest);
// the first track of each album carries `cover` (by default 8 KiB that are
// no picture) as its embedded front cover. The paths written, or none when a
// file could not be written.
QStringList generateLibrary(const QString& root, int count, const QByteArray& cover = {});

// A small front cover, as a JPEG file would carry it.
QByteArray coverJpeg();

}  // namespace bench

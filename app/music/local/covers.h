#pragma once

// Cover images of the local library: an image file beside the audio files, or
// a picture embedded in them saved once under <cache>/covers.

#include <QList>
#include <QString>

#include "music/local/audio_tags.h"

namespace local {

// Whether a file of this name in a folder is taken as the folder's cover
// image: cover, folder, front, album or albumart with a .jpg, .jpeg, .png or
// .webp extension, in any case.
bool isCoverName(const QString& fileName);

// The first image in the folder (not below it) named cover, folder, front,
// album or albumart with a .jpg, .jpeg, .png or .webp extension, in listing
// order; "" when there is none or the folder cannot be listed.
QString folderCover(const QString& folder);

// Saves the front picture (else the first) as <cacheDir>/covers/<fnv1a(key)>
// with the extension of its MIME type and returns the file's path. A file of
// the same size already there is kept as it is. "" when nothing could be
// written.
QString saveCover(const QList<EmbeddedPicture>& pictures, const QString& key, const QString& cacheDir);

}  // namespace local

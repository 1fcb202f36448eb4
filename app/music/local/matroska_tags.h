#pragma once

#include <optional>

#include "music/local/audio_tags.h"

namespace local {

// Reads the tags, duration and attached pictures of a Matroska/WebM file with
// libavformat. None when it cannot be opened as one, or when libavformat is
// not available.
std::optional<AudioTags> readMatroskaTags(const QString& path, bool withPictures);

}  // namespace local

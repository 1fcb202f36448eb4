#pragma once

#include <optional>

#include "music/local/audio_tags.h"

namespace TagLib {
class IOStream;
}

namespace local {

// Reads the tags of every format TagLib knows (ID3v1/ID3v2, Vorbis comments,
// MP4, FLAC, RIFF INFO and ID3v2 in WAV, AIFF, APE). None when TagLib cannot
// make sense of the stream.
std::optional<AudioTags> readTagLibTags(TagLib::IOStream& stream, bool withPictures);

}  // namespace local

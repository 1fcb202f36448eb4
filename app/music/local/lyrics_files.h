#pragma once

// Lyrics of a local track: a sidecar "<name>.lrc" (with "<name>.trans.lrc" as
// its translation) beside the audio file, else the file's lyrics tag.

#include <QString>
#include <optional>

#include "music/models.h"

namespace local {

// The sidecar lyrics of a track, unparsed; none when there is no sidecar file
// or it is not valid UTF-8. Throws FileSystemError when a sidecar file exists
// but cannot be read.
std::optional<Lyrics> sidecarLyrics(const QString& trackPath);

// The lyrics tag of the file; "" when it has none or cannot be read. Blocks on
// the file: call it from a worker.
QString embeddedLyricsText(const QString& trackPath);

// Embedded lyrics count only when they hold timed lines; plain text gives the
// empty lyrics.
Lyrics lyricsFromEmbedded(const QString& text);

}  // namespace local

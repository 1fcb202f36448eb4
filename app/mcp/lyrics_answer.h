#pragma once

#include <QString>
#include <optional>

#include "core/json.h"
#include "music/models.h"

namespace mcp {

// The get_lyrics value of lyrics in a format ("lrc", "lines", else plain
// text): parsed as the lyric view parses them and each line cut as it cuts
// them. None once the value's text would pass `bound` bytes: building stops
// there, so lyrics of any size cost no more than the answer may hold. Takes
// long for large lyrics: not for the main loop.
std::optional<Json> lyricsAnswer(const Lyrics& lyrics, const QString& format, const QString& sourceId,
                                 const QString& trackId, qsizetype bound);

}  // namespace mcp

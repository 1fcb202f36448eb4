#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/json.h"
#include "music/models.h"

class AppState;
class Source;
namespace data {
struct Track;
}

// The argument readers and record writers every MCP tool shares. Numbers from
// clients are clamped before they become integers, and values that are not
// finite ("nan", "inf", 1e999) are refused wherever a number is read.
namespace mcp::tools_core {

// The value trimmed when it is a text, else the fallback; blanks give "".
QString _str(const Json& arguments, const char* key, const QString& fallback = {});
// What a client may give of a name the program keeps and shows (a title, an
// artist): as much as a view's longest line, as for the names of files and
// plug-ins.
inline constexpr qsizetype kMaxNameChars = 1024;
// _str(), cut to kMaxNameChars at a whole character.
QString _name(const Json& arguments, const char* key, const QString& fallback = {});
// A number truncated toward zero, or a text that spells an integer; else the fallback.
qint64 _int(const Json& arguments, const char* key, qint64 fallback);
// A truth value, or the texts "true" and "false" in any letter case; else none.
std::optional<bool> _bool(const Json& arguments, const char* key);
// The key "value" as a finite number, or a text that spells one; else none.
std::optional<double> _double(const Json& arguments);

// The source a tool works on: the given id (trimmed) or else the active
// source. Throws ArgumentError when none fits, or SourceError(unsupported)
// when the source cannot perform requireOp.
std::shared_ptr<Source> resolveSource(const AppState& state, const QString& id,
                                      const std::optional<QString>& requireOp = std::nullopt);
// The name the tools show for a source: the localized local-library name or
// the plug-in's own.
QString sourceDisplayName(const Source& source);

// A queue entry: title, artist, album, duration (s), source, id, albumId.
Json serializeTrack(const data::Track& track);
// A source's track: source, id, title, artist, album, albumId, duration (s), unavailable.
Json serializeModelTrack(const Track& track, const QString& sourceId);

}  // namespace mcp::tools_core

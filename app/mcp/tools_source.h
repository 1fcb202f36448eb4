#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

#include "core/json.h"
#include "mcp/tool_registry.h"
#include "music/models.h"

class AppState;
class RawCallSource;
class Source;

// The tools a client sees only after discovering them in lazy mode, and the
// argument rules they share.
namespace mcp::tools_source {

// The lazy tools in their fixed order (also that of tools/list and of
// discovery results).
QList<McpTool> buildLazyTools();

// (source id text, track id): the "id" argument with the "source" argument or
// else the active source; without an "id", the current track (paired with a
// given "source"). Throws ArgumentError when there is no id and no real
// track plays.
std::pair<QString, QString> _resolveTrackRef(const AppState& state, const Json& arguments);
// The value when it is a JSON boolean; texts and numbers give none.
std::optional<bool> _bool(const Json& arguments, const char* key);
// "trackIds" as texts (other values in their JSON text form), trimmed, blanks
// dropped; anything but a list gives none.
QStringList _strList(const Json& arguments);

// ---- Shared by the tool units --------------------------------------------------

// A lazy tool record; the hints follow from readOnly, destructive and idempotent.
struct LazySpec {
    const char* name;
    const char* category;
    const char* description;
    std::optional<QString> requiredOp;
    bool readOnly = true;
    bool destructive = false;
    bool idempotent = true;
    bool mutates = false;
};
McpTool lazyTool(const LazySpec& spec, Json inputSchema, McpToolHandler handler);

// Offsets clamp to 0..10000.
qint64 offsetArg(const Json& arguments);
// The integer argument, default `fallback`, clamped to low..high.
qint64 boundedArg(const Json& arguments, const char* key, qint64 fallback, qint64 low, qint64 high);

// The first `limit` tracks (all for a negative limit) in the model-track form.
Json trackList(const QList<Track>& tracks, const QString& sourceId, qsizetype limit = -1);
// The artists' names joined with ", ".
QString artistNames(const QList<Artist>& artists);
// Sets j[key] to the text unless it is empty.
void putNonEmpty(Json& j, const char* key, const QString& value);
// {"id", "name"}.
Json idName(const QString& id, const QString& name);

// The tracks of a plug-in's list answer to `op` (null: none), each tagged
// with the source; the list reader of the plug-in source's own operations.
QCoro::Task<QList<Track>> rawTracks(std::shared_ptr<Source> source, RawCallSource* caller, QString op, Json params);

}  // namespace mcp::tools_source

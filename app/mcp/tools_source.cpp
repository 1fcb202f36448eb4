/*
 * Joins the lazily discovered tools of the three tool units into one list and holds the helpers
 * their handlers share. Some helpers turn loosely typed JSON arguments into checked values, others
 * shape models into JSON replies, and rawTracks reads a track list from a raw call. They keep no
 * state of their own; what is playing and which source is active is read from the AppState passed
 * in.
 */
#include "mcp/tools_source.h"

#include <algorithm>

#include "core/errors.h"
#include "core/lenient.h"
#include "l10n/l10n.h"
#include "mcp/tool_args.h"
#include "mcp/tools_library.h"
#include "mcp/tools_lyrics_playlists.h"
#include "mcp/tools_station_nav.h"
#include "music/raw_call_source.h"
#include "music/source.h"
#include "state/app_state.h"

namespace mcp::tools_source {

// The append order is what clients see: lyrics and playlists, then library and discovery, then
// stations and navigation.
QList<McpTool> buildLazyTools()
{
    QList<McpTool> tools = lyricsAndPlaylistTools();
    tools.append(libraryAndDiscoveryTools());
    tools.append(stationAndNavigationTools());
    return tools;
}

std::pair<QString, QString> _resolveTrackRef(const AppState& state, const Json& arguments)
{
    const QString id = tools_core::_str(arguments, "id");
    const QString source = tools_core::_str(arguments, "source");
    // An id without a source belongs to the active source, even when the playing track comes from
    // another one. With "local" active, id "42" gives ("local", "42").
    if (!id.isEmpty()) return {source.isEmpty() ? state.sourceId() : source, id};
    const data::Track current = state.track();
    if (!current.track)
        throw ArgumentError(QStringLiteral("No real track is currently playing; please pass \"source\" and \"id\"."));
    return {source.isEmpty() ? current.track->source : source, current.track->id};
}

// An empty result lets callers tell a missing flag from an explicit false; navigateTo depends on
// that.
std::optional<bool> _bool(const Json& arguments, const char* key)
{
    const Json& value = models::field(arguments, key);
    if (value.is_boolean()) return value.get<bool>();
    return std::nullopt;
}

QStringList _strList(const Json& arguments)
{
    const Json& value = models::field(arguments, "trackIds");
    QStringList ids;
    if (!value.is_array()) return ids;
    for (const Json& element : value) {
        // Strings are read directly because dumping them would add quotes. ["a ", 42, ""] gives
        // "a" and "42".
        const QString text = element.is_string() ? json::toQString(element.get_ref<const std::string&>())
                                                 : json::toQString(json::dump(element));
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty()) ids.append(trimmed);
    }
    return ids;
}

McpTool lazyTool(const LazySpec& spec, Json inputSchema, McpToolHandler handler)
{
    McpTool tool;
    tool.name = QString::fromLatin1(spec.name);
    tool.category = QString::fromLatin1(spec.category);
    tool.description = QString::fromUtf8(spec.description);
    tool.inputSchema = std::move(inputSchema);
    tool.handler = std::move(handler);
    tool.readOnlyHint = spec.readOnly;
    tool.destructiveHint = spec.destructive;
    tool.idempotentHint = spec.idempotent;
    tool.mutatesData = spec.mutates;
    tool.requiredOp = spec.requiredOp;
    return tool;
}

qint64 offsetArg(const Json& arguments) { return boundedArg(arguments, "offset", 0, 0, 10000); }

// The fallback is clamped too. `low` must not exceed `high`, or std::clamp is undefined.
qint64 boundedArg(const Json& arguments, const char* key, qint64 fallback, qint64 low, qint64 high)
{
    return std::clamp(tools_core::_int(arguments, key, fallback), low, high);
}

Json trackList(const QList<Track>& tracks, const QString& sourceId, qsizetype limit)
{
    Json list = Json::array();
    // A limit above the size lists what there is, and 0 gives an empty array.
    const qsizetype count = limit < 0 ? tracks.size() : std::min(limit, tracks.size());
    for (qsizetype i = 0; i < count; ++i) list.push_back(tools_core::serializeModelTrack(tracks.at(i), sourceId));
    return list;
}

QString artistNames(const QList<Artist>& artists)
{
    QStringList names;
    names.reserve(artists.size());
    for (const Artist& artist : artists) names.append(artist.name);
    return names.join(QStringLiteral(", "));
}

void putNonEmpty(Json& j, const char* key, const QString& value)
{
    if (!value.isEmpty()) j[key] = json::toStd(value);
}

Json idName(const QString& id, const QString& name)
{
    Json j = Json::object();
    j["id"] = json::toStd(id);
    j["name"] = json::toStd(name);
    return j;
}

// Parameters are taken by value because the coroutine suspends; `source` keeps the object behind
// the plain `caller` pointer alive meanwhile.
QCoro::Task<QList<Track>> rawTracks(std::shared_ptr<Source> source, RawCallSource* caller, QString op, Json params)
{
    const Json value = co_await caller->raw(op, std::move(params), true);
    QList<Track> tracks;
    if (value.is_null()) co_return tracks;
    if (!value.is_array())
        throw SourceError(SourceErrorKind::failed, l10n::L().pluginErrNotArray(source->info().name, op));
    const QString sourceId = source->id();
    for (const Json& element : value) {
        // Elements that are not objects are skipped, so one bad entry does not lose the rest.
        if (element.is_object()) tracks.append(Track::fromJson(element).withSource(sourceId));
    }
    co_return tracks;
}

}  // namespace mcp::tools_source

/*
 * Answers tool calls that fetch lyrics and read or change playlists, and builds the registry
 * records for those tools. A handler reads its arguments, resolves a source for the operation it
 * is about to use, awaits that source and shapes the reply into a JSON object. Missing required
 * arguments throw ArgumentError before a source is resolved. Adding, removing and deleting take
 * one of two paths: a raw call when the source has a raw caller, otherwise the typed method. The
 * operation name a handler resolves is also the requiredOp of its record, so the two have to
 * change together.
 */
#include "mcp/tools_lyrics_playlists.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include "core/errors.h"
#include "mcp/json_rpc.h"
#include "mcp/lyrics_answer.h"
#include "mcp/tool_args.h"
#include "mcp/tool_schema.h"
#include "mcp/tools_source.h"
#include "music/raw_call_source.h"
#include "music/source.h"
#include "state/app_state.h"

namespace mcp::tools_source {

namespace {

using tools_core::_str;
using tools_core::resolveSource;

// Starts from an explicit array so that no values give [] and not null. Order and duplicates are
// kept.
Json texts(const QStringList& values)
{
    Json list = Json::array();
    for (const QString& value : values) list.push_back(json::toStd(value));
    return list;
}

// ---- get_lyrics -----------------------------------------------------------------

QCoro::Task<Json> getLyrics(Json arguments, McpCallContext context)
{
    // Without an "id" this is the playing track. With neither, it throws here, before a source is
    // resolved.
    const auto [sourceText, id] = _resolveTrackRef(*context.state, arguments);
    const std::shared_ptr<Source> source = resolveSource(*context.state, sourceText, QStringLiteral("lyrics"));
    QCoro::Task<Lyrics> load = source->lyrics(id);
    Lyrics lyrics = co_await std::move(load);
    const QString format = _str(arguments, "format", QStringLiteral("plain"));
    // Lyrics of any size: parsed and written out off the main loop.
    QFuture<std::optional<Json>> building =
        QtConcurrent::run(lyricsAnswer, std::move(lyrics), format, source->id(), id, context.answerBound);
    // The job holds its own arguments, with the lyrics moved in and the source id read before it
    // started, so it shares no locals of this frame while the handler is suspended.
    std::optional<Json> answer = co_await building;
    // An empty optional means the answer did not fit answerBound. The error carries the same bound
    // that the job was given.
    if (!answer) throw AnswerTooLarge(context.answerBound);
    co_return std::move(*answer);
}

// ---- Playlists -----------------------------------------------------------------------

QCoro::Task<Json> listPlaylists(Json arguments, McpCallContext context)
{
    const std::shared_ptr<Source> source =
        resolveSource(*context.state, _str(arguments, "source"), QStringLiteral("playlists"));
    const QList<Playlist> playlists = co_await source->playlists();
    // An explicit array, so a user without playlists gets "playlists": [] and not null.
    Json list = Json::array();
    for (const Playlist& playlist : playlists) {
        Json entry = idName(playlist.id, playlist.name);
        putNonEmpty(entry, "owner", playlist.owner);
        // A count of zero or less is left out, so a client cannot take a missing "trackCount" to
        // mean an empty playlist. "mine" and "fixed" are written even when false.
        if (playlist.trackCount > 0) entry["trackCount"] = playlist.trackCount;
        entry["mine"] = playlist.mine;
        entry["fixed"] = playlist.fixed;
        list.push_back(std::move(entry));
    }
    Json result = Json::object();
    result["source"] = json::toStd(source->id());
    result["playlists"] = std::move(list);
    co_return result;
}

// Reads one playlist and lists at most `limit` of its tracks, while "trackCount" still tells how
// many there are. With 120 loaded tracks and no "limit", the reply says 120 and lists the first
// 50.
QCoro::Task<Json> getPlaylist(Json arguments, McpCallContext context)
{
    const QString id = _str(arguments, "id");
    if (id.isEmpty()) throw ArgumentError(QStringLiteral("id is required."));
    // Out-of-range limits are pulled in and not refused: 0 becomes 1 and 500 becomes 200. The
    // default and range repeat those in the get_playlist schema below, so change both places.
    const qint64 limit = boundedArg(arguments, "limit", 50, 1, 200);
    const std::shared_ptr<Source> source =
        resolveSource(*context.state, _str(arguments, "source"), QStringLiteral("playlist"));
    const Playlist playlist = co_await source->playlist(id);
    const QString sourceId = source->id();

    Json result = Json::object();
    result["source"] = json::toStd(sourceId);
    // Id and name come from the source's reply and not from the argument.
    result["id"] = json::toStd(playlist.id);
    result["name"] = json::toStd(playlist.name);
    putNonEmpty(result, "description", playlist.description);
    putNonEmpty(result, "owner", playlist.owner);
    // Loaded tracks are counted directly; the source's own count is used only when the reply holds
    // no tracks. This is the full size, taken before the limit cuts the list.
    result["trackCount"] = playlist.tracks.isEmpty() ? playlist.trackCount : qint64(playlist.tracks.size());
    result["tracks"] = trackList(playlist.tracks, sourceId, limit);
    co_return result;
}

// Creates an empty-handed request with just a name; the reply's id is the one the source gave the
// new playlist, which the other playlist tools take as their playlist id.
QCoro::Task<Json> createPlaylist(Json arguments, McpCallContext context)
{
    const QString name = _str(arguments, "name");
    if (name.isEmpty()) throw ArgumentError(QStringLiteral("name is required."));
    const std::shared_ptr<Source> source =
        resolveSource(*context.state, _str(arguments, "source"), QStringLiteral("createPlaylist"));
    const Playlist created = co_await source->createPlaylist(name);
    Json result = Json::object();
    result["source"] = json::toStd(source->id());
    result["id"] = json::toStd(created.id);
    result["name"] = json::toStd(created.name);
    co_return result;
}

// add_to_playlist (adding) and remove_from_playlist.
QCoro::Task<Json> changePlaylist(Json arguments, McpCallContext context, bool adding)
{
    const QString playlistId = _str(arguments, "playlistId");
    const QStringList ids = _strList(arguments);
    // One check covers both arguments. _strList gives an empty list for a missing key, for a value
    // that is not an array and for an array of blanks, so all of these end here and no empty
    // change reaches the source.
    if (playlistId.isEmpty() || ids.isEmpty())
        throw ArgumentError(QStringLiteral("playlistId and non-empty trackIds are required."));
    // The same text serves to resolve the source and to name the raw call, so it has to be a valid
    // operation name in both uses.
    const QString op = adding ? QStringLiteral("addToPlaylist") : QStringLiteral("removeFromPlaylist");
    const std::shared_ptr<Source> source = resolveSource(*context.state, _str(arguments, "source"), op);
    // The raw caller is a plain pointer got from `source`; the shared pointer held in this frame
    // keeps the source alive across the await.
    if (RawCallSource* caller = rawCallerOf(source.get())) {
        Json params = Json::object();
        // The raw call names the playlist "id", although the tool's own argument is "playlistId".
        params["id"] = json::toStd(playlistId);
        params["trackIds"] = texts(ids);
        co_await caller->raw(op, std::move(params));
    } else if (adding) {
        co_await source->addToPlaylist(playlistId, ids);
    } else {
        co_await source->removeFromPlaylist(playlistId, ids);
    }
    Json result = Json::object();
    result["ok"] = true;
    result["source"] = json::toStd(source->id());
    result["playlistId"] = json::toStd(playlistId);
    // Counts the ids sent, after blanks were dropped and with duplicates included; it is not a
    // number reported by the source. Sending ["a", " ", "a"] gives 2.
    result[adding ? "added" : "removed"] = ids.size();
    co_return result;
}

// Not a coroutine itself: it hands back the task of changePlaylist, whose by-value parameters take
// over the arguments and context. They must stay by value, since the task can outlive this call.
QCoro::Task<Json> addToPlaylist(Json arguments, McpCallContext context)
{
    return changePlaylist(std::move(arguments), std::move(context), true);
}

QCoro::Task<Json> removeFromPlaylist(Json arguments, McpCallContext context)
{
    return changePlaylist(std::move(arguments), std::move(context), false);
}

// Deletes by id alone and echoes that id as "deleted". A failure thrown by either path leaves the
// handler before the "ok" reply is built.
QCoro::Task<Json> deletePlaylist(Json arguments, McpCallContext context)
{
    const QString playlistId = _str(arguments, "playlistId");
    if (playlistId.isEmpty()) throw ArgumentError(QStringLiteral("playlistId is required."));
    const std::shared_ptr<Source> source =
        resolveSource(*context.state, _str(arguments, "source"), QStringLiteral("deletePlaylist"));
    // Same split as in changePlaylist, and again the raw parameter is called "id".
    if (RawCallSource* caller = rawCallerOf(source.get())) {
        Json params = Json::object();
        params["id"] = json::toStd(playlistId);
        co_await caller->raw(QStringLiteral("deletePlaylist"), std::move(params));
    } else {
        co_await source->deletePlaylist(playlistId);
    }
    Json result = Json::object();
    result["ok"] = true;
    result["source"] = json::toStd(source->id());
    result["deleted"] = json::toStd(playlistId);
    co_return result;
}

// The plain "source" argument shared by the playlist schemas. get_lyrics spells out its own
// because it adds a description.
const Prop kSource{.name = "source", .type = "string"};

}  // namespace

// Pairs each handler with its schema and hints. LazySpec defaults describe a read-only, repeatable
// tool, so the writing tools have to override them one by one. The order of the appends is the
// order in which clients see the tools.
QList<McpTool> lyricsAndPlaylistTools()
{
    // Adding and removing take the same arguments, as both run through changePlaylist, so they
    // share one schema.
    const Json playlistChange = schema(
        {kSource, {.name = "playlistId", .type = "string"}, {.name = "trackIds", .type = "array", .items = "string"}},
        {"playlistId", "trackIds"});

    QList<McpTool> tools;
    tools.append(lazyTool(
        {.name = "get_lyrics",
         .category = "lyrics",
         .description = "Get lyrics for a track (defaults to the currently playing track). Supports "
                        "plain text, raw LRC, or timestamped lines.",
         .requiredOp = QStringLiteral("lyrics")},
        schema({{.name = "source", .type = "string", .description = "Optional music source ID."},
                {.name = "id", .type = "string", .description = "Optional track ID (defaults to current track)."},
                {.name = "format", .type = "string", .values = {"plain", "lrc", "lines"}, .fallback = Json("plain")}}),
        getLyrics));
    tools.append(lazyTool({.name = "list_playlists",
                           .category = "playlist",
                           .description = "List user playlists from a music source.",
                           .requiredOp = QStringLiteral("playlists")},
                          schema({kSource}), listPlaylists));
    tools.append(
        lazyTool({.name = "get_playlist",
                  .category = "playlist",
                  .description = "Get details and tracks of a playlist by ID.",
                  .requiredOp = QStringLiteral("playlist")},
                 schema({kSource,
                         {.name = "id", .type = "string", .description = "Playlist ID."},
                         {.name = "limit", .type = "integer", .fallback = Json(50), .minimum = 1, .maximum = 200}},
                        {"id"}),
                 getPlaylist));
    tools.append(
        lazyTool({.name = "create_playlist",
                  .category = "playlist",
                  .description = "Create a new playlist in a music source.",
                  .requiredOp = QStringLiteral("createPlaylist"),
                  .readOnly = false,
                  .idempotent = false,
                  .mutates = true},
                 schema({kSource, {.name = "name", .type = "string", .description = "Playlist name."}}, {"name"}),
                 createPlaylist));
    tools.append(lazyTool({.name = "add_to_playlist",
                           .category = "playlist",
                           .description = "Add one or more track IDs to a playlist.",
                           .requiredOp = QStringLiteral("addToPlaylist"),
                           .readOnly = false,
                           .idempotent = false,
                           .mutates = true},
                          playlistChange, addToPlaylist));
    // Differs from adding in `destructive`, since entries are lost from the playlist.
    tools.append(lazyTool({.name = "remove_from_playlist",
                           .category = "playlist",
                           .description = "Remove one or more track IDs from a playlist.",
                           .requiredOp = QStringLiteral("removeFromPlaylist"),
                           .readOnly = false,
                           .destructive = true,
                           .idempotent = false,
                           .mutates = true},
                          playlistChange, removeFromPlaylist));
    tools.append(lazyTool({.name = "delete_playlist",
                           .category = "playlist",
                           .description = "Permanently delete a user playlist.",
                           .requiredOp = QStringLiteral("deletePlaylist"),
                           .readOnly = false,
                           .destructive = true,
                           .idempotent = false,
                           .mutates = true},
                          schema({kSource, {.name = "playlistId", .type = "string"}}, {"playlistId"}), deletePlaylist));
    return tools;
}

}  // namespace mcp::tools_source

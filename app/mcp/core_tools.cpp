/*
 * Defines the core MCP tools and the handlers behind them. buildCoreTools() pairs each name and
 * input schema with a coroutine that takes the JSON arguments and a call context, acts on the
 * context's AppState or its sources, and returns JSON. Handlers read arguments through the
 * tools_core helpers, report bad input with ArgumentError, and report a lookup without playable
 * tracks with SourceError. Plays by query, album or playlist await the source before they change
 * playback, while the playback and queue handlers run through without suspending.
 */
#include "mcp/core_tools.h"

#include <algorithm>

#include "core/errors.h"
#include "l10n/l10n.h"
#include "mcp/resources.h"
#include "mcp/tool_args.h"
#include "mcp/tool_schema.h"
#include "music/source.h"
#include "state/app_state.h"

namespace mcp {

namespace {

using tools_core::_bool;
using tools_core::_double;
using tools_core::_int;
using tools_core::_name;
using tools_core::_str;
using tools_core::resolveSource;
using tools_core::serializeModelTrack;
using tools_core::serializeTrack;

// Fills in what the core tools share. readOnly sets both hints, since a tool that changes nothing
// can also be repeated without further effect. requiredOp stays unset unless given; of the tools
// built here only search_music names one.
McpTool coreTool(const char* name, const char* description, Json inputSchema, McpToolHandler handler, bool readOnly,
                 std::optional<QString> requiredOp = std::nullopt)
{
    McpTool tool;
    tool.name = QString::fromLatin1(name);
    tool.category = QStringLiteral("core");
    tool.description = QString::fromUtf8(description);
    tool.inputSchema = std::move(inputSchema);
    tool.handler = std::move(handler);
    tool.core = true;
    tool.readOnlyHint = readOnly;
    tool.idempotentHint = readOnly;
    tool.requiredOp = std::move(requiredOp);
    return tool;
}

// ---- Shared pieces ------------------------------------------------------------

// A queue entry for a track named only by its id and the optional
// title, artist, album and duration arguments.
data::Track trackFromArguments(const Json& arguments, const QString& id, const QString& sourceId)
{
    Track track;
    track.id = id;
    track.name = _name(arguments, "title", id);
    track.source = sourceId;
    const QString artist = _name(arguments, "artist");
    // Without an artist the list stays empty instead of holding a nameless one. The arguments
    // carry only a name, so the other fields are blank.
    if (!artist.isEmpty()) track.artists = {Artist{QString(), artist, QString(), false}};
    track.album.name = _name(arguments, "album");
    // The argument is in seconds and is stored times 1000, so 215 becomes 215000; without it the
    // duration is 0.
    track.duration = _int(arguments, "duration", 0) * 1000;
    return data::Track::of(track);
}

// Drops unavailable tracks, keeps the order of the rest and stamps each with the source id. The
// result can be empty, so callers check that before they use first().
QList<data::Track> playable(const QList<Track>& tracks, const QString& sourceId)
{
    QList<data::Track> entries;
    for (const Track& track : tracks) {
        if (!track.unavailable) entries.append(data::Track::of(track.withSource(sourceId)));
    }
    return entries;
}

// ---- get_now_playing ------------------------------------------------------------

QCoro::Task<Json> getNowPlaying(Json, McpCallContext context) { co_return nowPlayingSnapshot(*context.state); }

// ---- control_playback ------------------------------------------------------------

double numericValue(const Json& arguments, const char* message)
{
    // When no number can be read the call throws rather than assume one: a default of 0 would seek
    // to the start or silence the volume.
    if (auto value = _double(arguments)) return *value;
    throw ArgumentError(QString::fromUtf8(message));
}

// Toggles the flag unless the "value" argument already equals it.
void setFlag(const Json& arguments, bool current, const std::function<void()>& toggle)
{
    // With shuffle on, a value of true does nothing, false switches it off, and no value flips it.
    // Repeating a call with the same value therefore has no further effect.
    const std::optional<bool> wanted = _bool(arguments, "value");
    if (!wanted || *wanted != current) toggle();
}

// Maps the action to AppState calls and returns a snapshot taken right after them, which saves the
// client a second request. An unknown action throws before playback is touched.
QCoro::Task<Json> controlPlayback(Json arguments, McpCallContext context)
{
    AppState& state = *context.state;
    const QString action = _str(arguments, "action");
    if (action == QLatin1String("play"))
        state.play();
    else if (action == QLatin1String("pause"))
        state.pause();
    else if (action == QLatin1String("toggle"))
        state.togglePlay();
    else if (action == QLatin1String("next"))
        state.next();
    else if (action == QLatin1String("prev"))
        state.prev();
    else if (action == QLatin1String("seek")) {
        const double seconds = numericValue(arguments, "seek requires numeric \"value\" in seconds.");
        // seek() takes a fraction of the track: 90 seconds of 180 gives 0.5, and 200 seconds is
        // clamped to 1.0. Without a known duration there is nothing to divide by, so the position
        // is left alone and the snapshot is still returned.
        const qint64 duration = state.track().seconds;
        if (duration > 0) state.seek(std::clamp(seconds / double(duration), 0.0, 1.0));
    } else if (action == QLatin1String("seek_by")) {
        // Unlike seek, nothing is clamped here: the number goes to AppState as it was received.
        state.seekBy(numericValue(arguments, "seek_by requires numeric \"value\" in seconds."));
    } else if (action == QLatin1String("volume")) {
        state.setVolume(numericValue(arguments, "volume requires numeric \"value\" in 0.0..1.0."));
    } else if (action == QLatin1String("mute")) {
        setFlag(arguments, state.muted(), [&] { state.toggleMute(); });
    } else if (action == QLatin1String("shuffle")) {
        setFlag(arguments, state.shuffle(), [&] { state.toggleShuffle(); });
    } else if (action == QLatin1String("repeat")) {
        setFlag(arguments, state.repeat(), [&] { state.toggleRepeat(); });
    } else {
        throw ArgumentError(QStringLiteral("Unsupported playback action: \"") + action + u'"');
    }
    co_return nowPlayingSnapshot(state);
}

// ---- search_music ------------------------------------------------------------------

struct SearchHits {
    // Set as soon as one source reports further results; it does not tell which one.
    bool more = false;
    Json tracks = Json::array();
    Json albums = Json::array();
    Json artists = Json::array();
    Json playlists = Json::array();
    Json errors = Json::object();
};

// Several artists become one string such as "A, B". The release date and track count are left out
// when empty or not above zero, so a reader must treat both as optional.
Json albumEntry(const Album& album, const QString& sourceId)
{
    QStringList names;
    for (const Artist& artist : album.artists) names.append(artist.name);
    Json j = Json::object();
    j["source"] = json::toStd(sourceId);
    j["id"] = json::toStd(album.id);
    j["name"] = json::toStd(album.name);
    j["artist"] = json::toStd(names.join(QStringLiteral(", ")));
    if (!album.released.isEmpty()) j["released"] = json::toStd(album.released);
    if (album.trackCount > 0) j["trackCount"] = album.trackCount;
    return j;
}

Json artistEntry(const Artist& artist, const QString& sourceId)
{
    return Json{{"source", json::toStd(sourceId)}, {"id", json::toStd(artist.id)}, {"name", json::toStd(artist.name)}};
}

Json playlistEntry(const Playlist& playlist, const QString& sourceId)
{
    Json j = Json::object();
    j["source"] = json::toStd(sourceId);
    j["id"] = json::toStd(playlist.id);
    j["name"] = json::toStd(playlist.name);
    if (!playlist.owner.isEmpty()) j["owner"] = json::toStd(playlist.owner);
    if (playlist.trackCount > 0) j["trackCount"] = playlist.trackCount;
    return j;
}

// Searches one source and adds its first `limit` items of each list once its
// answer arrives; a failure lands under "errors".
QCoro::Task<void> searchOne(std::shared_ptr<Source> source, QString query, SearchKind kind, qint64 offset, qint64 limit,
                            std::shared_ptr<SearchHits> hits)
{
    // The source and the hits are shared pointers held by value, so the coroutine frame keeps both
    // alive while the search is awaited.
    const QString id = source->id();
    try {
        const SearchResult result = co_await source->search(query, kind, offset);
        if (result.more) hits->more = true;
        // The source is given an offset but no limit, so the cut is made here and applies per
        // source: at a limit of 15, two sources can add up to 30 tracks.
        for (const Track& t : result.tracks.mid(0, limit)) hits->tracks.push_back(serializeModelTrack(t, id));
        for (const Album& a : result.albums.mid(0, limit)) hits->albums.push_back(albumEntry(a, id));
        for (const Artist& a : result.artists.mid(0, limit)) hits->artists.push_back(artistEntry(a, id));
        for (const Playlist& p : result.playlists.mid(0, limit)) hits->playlists.push_back(playlistEntry(p, id));
    } catch (...) {
        // Catching here keeps a failure away from the co_await in searchMusic(), where it would
        // discard the hits of the other sources.
        hits->errors[json::toStd(id)] = json::toStd(errorText(std::current_exception()));
    }
}

// Runs the query on one source or, for "all", on each that can search, and merges the answers.
// Hits appear in the order the sources answered, while "sources" lists them in the order chosen.
QCoro::Task<Json> searchMusic(Json arguments, McpCallContext context)
{
    const QString query = _str(arguments, "query");
    if (query.isEmpty()) throw ArgumentError(QStringLiteral("query must not be empty."));
    // An unknown kind falls back to tracks instead of failing.
    const SearchKind kind =
        searchKindFromName(_str(arguments, "kind", QStringLiteral("tracks"))).value_or(SearchKind::tracks);
    // Numbers outside the range are clamped, not refused: an offset of -5 becomes 0, a limit of 0
    // becomes 1 and one of 500 becomes 50.
    const qint64 offset = std::clamp<qint64>(_int(arguments, "offset", 0), 0, 10000);
    const qint64 limit = std::clamp<qint64>(_int(arguments, "limit", 15), 1, 50);

    QList<std::shared_ptr<Source>> chosen;
    const QString sourceArg = _str(arguments, "source");
    if (sourceArg == QLatin1String("all")) {
        for (const auto& source : context.state->sources().all()) {
            if (source->can(QStringLiteral("search"))) chosen.append(source);
        }
    } else {
        chosen.append(resolveSource(*context.state, sourceArg, QStringLiteral("search")));
    }

    auto hits = std::make_shared<SearchHits>();
    std::vector<QCoro::Task<void>> running;
    // QCoro tasks start when they are created, so the searches overlap and the loop below only
    // waits for them. The whole takes about as long as the slowest source, not the sum. hits is
    // complete only after that loop.
    for (const auto& source : chosen) running.push_back(searchOne(source, query, kind, offset, limit, hits));
    for (auto& task : running) co_await task;

    Json ids = Json::array();
    for (const auto& source : chosen) ids.push_back(json::toStd(source->id()));
    Json result = Json::object();
    result["query"] = json::toStd(query);
    result["kind"] = json::toStd(searchKindName(kind));
    result["sources"] = std::move(ids);
    result["more"] = hits->more;
    // Empty lists are left out, so a reader must not expect each key. If every source fails the
    // call still returns normally, with the reasons under "errors".
    if (!hits->tracks.empty()) result["tracks"] = hits->tracks;
    if (!hits->albums.empty()) result["albums"] = hits->albums;
    if (!hits->artists.empty()) result["artists"] = hits->artists;
    if (!hits->playlists.empty()) result["playlists"] = hits->playlists;
    if (!hits->errors.empty()) result["errors"] = hits->errors;
    co_return result;
}

// ---- play_tracks --------------------------------------------------------------------

QCoro::Task<Json> playTracks(Json arguments, McpCallContext context)
{
    AppState& state = *context.state;
    const QString query = _str(arguments, "query");
    const QString sourceArg = _str(arguments, "source");
    const QString id = _str(arguments, "id");
    const QString kind = _str(arguments, "kind", QStringLiteral("track"));

    // A query wins: when both are given, id, kind and the descriptive arguments are ignored.
    if (!query.isEmpty()) {
        const std::shared_ptr<Source> source = resolveSource(state, sourceArg, QStringLiteral("search"));
        const SearchResult found = co_await source->search(query, SearchKind::tracks, 0);
        const QList<data::Track> entries = playable(found.tracks, source->id());
        // Throwing before playList() leaves the current queue as it was when nothing can be
        // played.
        if (entries.isEmpty())
            throw SourceError(SourceErrorKind::unavailable, QStringLiteral("No playable tracks found for \"") + query +
                                                                QStringLiteral("\" in ") +
                                                                tools_core::sourceDisplayName(*source) + u'.');
        state.playList(entries, QString(), l10n::L().searchMcpQueueName(query));
        Json result = Json::object();
        result["played"] = serializeTrack(entries.first());
        result["queuedCount"] = entries.size();
        co_return result;
    }
    if (id.isEmpty()) throw ArgumentError(QStringLiteral("Provide either \"query\" or \"id\"."));

    const std::shared_ptr<Source> source = resolveSource(state, sourceArg);
    const QString sourceId = source->id();
    if (kind == QLatin1String("album")) {
        const AlbumPage page = co_await source->album(id);
        const QList<data::Track> entries = playable(page.tracks, sourceId);
        if (entries.isEmpty())
            throw SourceError(SourceErrorKind::unavailable,
                              QStringLiteral("Album \"") + id + QStringLiteral("\" has no playable tracks."));
        // A local album 42 gives "album:42", one from another source "album:@" followed by the
        // source id, a slash and 42. Code that reads origins has to know both forms.
        const QString origin = sourceId == QLatin1String("local") ? QStringLiteral("album:") + id
                                                                  : QStringLiteral("album:@") + sourceId + u'/' + id;
        state.playList(entries, origin, page.album.name);
        Json result = Json::object();
        result["album"] = json::toStd(page.album.name);
        result["played"] = serializeTrack(entries.first());
        result["queuedCount"] = entries.size();
        co_return result;
    }
    if (kind == QLatin1String("playlist")) {
        const Playlist list = co_await source->playlist(id);
        const QList<data::Track> entries = playable(list.tracks, sourceId);
        if (entries.isEmpty())
            throw SourceError(SourceErrorKind::unavailable,
                              QStringLiteral("Playlist \"") + id + QStringLiteral("\" has no playable tracks."));
        // Unlike albums, playlists name their source in the origin even when it is "local".
        state.playList(entries, QStringLiteral("playlist:") + sourceId + u'/' + id, list.name);
        Json result = Json::object();
        result["playlist"] = json::toStd(list.name);
        result["played"] = serializeTrack(entries.first());
        result["queuedCount"] = entries.size();
        co_return result;
    }
    // Any kind other than album or playlist ends up here as a single track. The entry is built
    // from the arguments without asking the source, so a wrong id goes unnoticed at this point.
    const data::Track entry = trackFromArguments(arguments, id, sourceId);
    state.playTrack(entry);
    co_return Json{{"played", serializeTrack(entry)}};
}

// ---- manage_queue --------------------------------------------------------------------

QCoro::Task<Json> manageQueue(Json arguments, McpCallContext context)
{
    AppState& state = *context.state;
    const QString action = _str(arguments, "action", QStringLiteral("list"));
    // Taken before any change and used for paging and range checks. The replies to add and remove
    // read the size again, because this value is outdated by then.
    const qint64 length = state.queue().size();

    if (action == QLatin1String("list")) {
        // An offset past the end is clamped to the length and gives an empty page, not an error.
        // With 40 entries, offset 30 and limit 30, end becomes 40 and ten tracks are returned.
        const qint64 offset = std::clamp<qint64>(_int(arguments, "offset", 0), 0, length);
        const qint64 limit = std::clamp<qint64>(_int(arguments, "limit", 30), 1, 100);
        const qint64 end = std::clamp<qint64>(offset + limit, offset, length);
        Json tracks = Json::array();
        for (qint64 i = offset; i < end; ++i) {
            Json entry = serializeTrack(state.queue().at(i));
            // The position in the whole queue, not in the page, so a client can hand it back to
            // play_at or remove.
            entry["index"] = i;
            entry["current"] = i == state.index();
            tracks.push_back(std::move(entry));
        }
        Json result = Json::object();
        result["index"] = state.index();
        result["total"] = length;
        result["queueName"] = json::toStd(state.queueName());
        result["tracks"] = std::move(tracks);
        co_return result;
    }
    if (action == QLatin1String("play_at")) {
        // A missing index reads as -1 and fails the range check, so the call does not fall back to
        // some default position.
        const qint64 i = _int(arguments, "index", -1);
        if (i < 0 || i >= length)
            throw ArgumentError(QStringLiteral("index %1 out of range (0..%2).").arg(i).arg(length - 1));
        state.playQueueAt(i);
        co_return nowPlayingSnapshot(state);
    }
    if (action == QLatin1String("add_next") || action == QLatin1String("add_end")) {
        const QString id = _str(arguments, "id");
        if (id.isEmpty()) throw ArgumentError(QStringLiteral("id is required for ") + action + u'.');
        const std::shared_ptr<Source> source = resolveSource(state, _str(arguments, "source"));
        // The entry stores the id of the resolved source, not the raw argument, so it names a
        // definite source even when the client left that out.
        const data::Track entry = trackFromArguments(arguments, id, source->id());
        if (action == QLatin1String("add_next"))
            state.addNext(entry);
        else
            state.addToQueue(entry);
        Json result = Json::object();
        result["ok"] = true;
        result["queueLength"] = state.queue().size();
        result["added"] = serializeTrack(entry);
        co_return result;
    }
    if (action == QLatin1String("remove")) {
        const qint64 i = _int(arguments, "index", -1);
        if (i < 0 || i >= length) throw ArgumentError(QStringLiteral("index %1 out of range.").arg(i));
        state.removeQueueAt(i);
        Json result = Json::object();
        result["ok"] = true;
        result["queueLength"] = state.queue().size();
        // Removing an entry can shift the current position, so the new index is returned with the
        // new length. Indexes from an earlier list may no longer fit.
        result["index"] = state.index();
        co_return result;
    }
    if (action == QLatin1String("clear")) {
        state.clearQueue();
        co_return Json{{"ok", true}, {"queueLength", 0}};
    }
    throw ArgumentError(QStringLiteral("Unsupported queue action: \"") + action + u'"');
}

}  // namespace

// Puts the core tools in a fixed order with the meta tools last. The schemas tell clients what to
// send, but the handlers apply their own defaults and limits, so a changed bound, such as the
// search limit of 50, has to be changed in both places.
QList<McpTool> buildCoreTools()
{
    QList<McpTool> tools;
    tools.append(coreTool("get_now_playing",
                          "Get the currently playing track, playback status, progress, volume, shuffle/repeat mode, "
                          "and queue summary.",
                          schema({}), getNowPlaying, true));
    // "value" has no type because it is a number for some actions and a boolean for others. It is
    // not listed as required either; seek, seek_by and volume check for it themselves.
    tools.append(coreTool(
        "control_playback",
        "Control Melvanto playback: play, pause, toggle, next, prev, seek (seconds), seek_by (delta seconds), volume "
        "(0.0-1.0), mute, shuffle, or repeat.",
        schema({{.name = "action",
                 .type = "string",
                 .values = {"play", "pause", "toggle", "next", "prev", "seek", "seek_by", "volume", "mute", "shuffle",
                            "repeat"},
                 .description = "Playback action to execute."},
                {.name = "value",
                 .description = "Optional parameter: seconds for seek/seek_by, 0..1 for volume, or boolean for "
                                "mute/shuffle/repeat."}},
               {"action"}),
        controlPlayback, false));
    tools.append(coreTool(
        "search_music",
        "Search for tracks, albums, artists, or playlists. Defaults to the active source; pass source=\"all\" to "
        "search across all loaded sources.",
        schema({{.name = "query", .type = "string", .description = "Search keywords."},
                {.name = "kind",
                 .type = "string",
                 .values = {"tracks", "albums", "artists", "playlists"},
                 .fallback = Json("tracks"),
                 .description = "Entity type to search."},
                {.name = "source",
                 .type = "string",
                 .description = "Optional music source ID, or \"all\" to aggregate across all searchable sources."},
                {.name = "offset",
                 .type = "integer",
                 .fallback = Json(0),
                 .minimum = 0,
                 .description = "Pagination offset."},
                {.name = "limit",
                 .type = "integer",
                 .fallback = Json(15),
                 .minimum = 1,
                 .maximum = 50,
                 .description = "Maximum items to return per source."}},
               {"query"}),
        searchMusic, true, QStringLiteral("search")));
    // No argument is marked as required, since either a query or an id will do; playTracks()
    // throws when both are missing.
    tools.append(coreTool(
        "play_tracks",
        "Play music immediately: pass \"query\" to search and play the best matching track, OR pass \"source\" + "
        "\"id\" with kind=\"track\"|\"album\"|\"playlist\".",
        schema({{.name = "query",
                 .type = "string",
                 .description = "Search keywords to find and play the top matching track."},
                {.name = "source", .type = "string", .description = "Music source ID (defaults to active source)."},
                {.name = "id", .type = "string", .description = "Track, album, or playlist ID within the source."},
                {.name = "kind",
                 .type = "string",
                 .values = {"track", "album", "playlist"},
                 .fallback = Json("track"),
                 .description = "Type of entity when playing by ID."},
                {.name = "title", .type = "string", .description = "Optional track title when playing a track by ID."},
                {.name = "artist", .type = "string", .description = "Optional artist name when playing a track by ID."},
                {.name = "album", .type = "string", .description = "Optional album name when playing a track by ID."},
                {.name = "duration",
                 .type = "integer",
                 .description = "Optional duration in seconds when playing by ID."}}),
        playTracks, false));
    // One tool both reads and changes the queue, so it is not marked read-only although "list"
    // alters nothing. Which arguments count depends on the action, and manageQueue() checks them.
    tools.append(coreTool(
        "manage_queue",
        "Inspect or modify the playback queue: list, play_at (index), add_next, add_end, remove (index), or clear.",
        schema({{.name = "action",
                 .type = "string",
                 .values = {"list", "play_at", "add_next", "add_end", "remove", "clear"},
                 .fallback = Json("list")},
                {.name = "index", .type = "integer", .minimum = 0},
                {.name = "offset", .type = "integer", .fallback = Json(0), .minimum = 0},
                {.name = "limit", .type = "integer", .fallback = Json(30), .minimum = 1, .maximum = 100},
                {.name = "source", .type = "string"},
                {.name = "id", .type = "string"},
                {.name = "title", .type = "string"},
                {.name = "artist", .type = "string"},
                {.name = "album", .type = "string"},
                {.name = "duration", .type = "integer"}},
               {"action"}),
        manageQueue, false));
    tools.append(buildMetaTools());
    return tools;
}

}  // namespace mcp

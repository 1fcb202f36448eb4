/*
 * Implements the tools that read the user's library at a music source and explore its catalogue,
 * plus one that likes or unlikes a track. libraryAndDiscoveryTools pairs each handler with its
 * name, input schema and required operation. A handler reads its arguments, resolves a source for
 * its operation, awaits that source and shapes the answer into compact JSON that names the source
 * used. Nothing is caught here: errors from the arguments or the source pass up to the registry's
 * callTool. likeTrack also updates the app state once the source call has returned.
 */
#include "mcp/tools_library.h"

#include "core/errors.h"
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

// Caps on the lists in getArtist's answer and on the tracks, albums and playlists of each home
// section, however many the source returns. A section's modes are not capped.
constexpr qint64 kArtistTracks = 30;
constexpr qint64 kArtistAlbums = 30;
constexpr qint64 kArtistRelated = 20;
constexpr qint64 kSectionItems = 12;

// {"id", "name", "artist", "released" when known}.
Json albumForm(const Album& album)
{
    Json j = idName(album.id, album.name);
    j["artist"] = json::toStd(artistNames(album.artists));
    putNonEmpty(j, "released", album.released);
    return j;
}

// Naming the source matters when the arguments gave none: the ids in the answer belong to this
// source, and a client has to send them back with it.
Json sourceResult(const Source& source)
{
    Json j = Json::object();
    j["source"] = json::toStd(source.id());
    return j;
}

// op is the same text as the tool's requiredOp below. The registry's check has only shown that
// some loaded source can do it; this picks the one for this call.
std::shared_ptr<Source> sourceFor(const McpCallContext& context, const Json& arguments, const char* op)
{
    return resolveSource(*context.state, _str(arguments, "source"), QString::fromLatin1(op));
}

// The default 30 and the range 1 to 100 repeat the limit Prop in libraryAndDiscoveryTools; change
// both together.
qint64 pageLimit(const Json& arguments) { return boundedArg(arguments, "limit", 30, 1, 100); }

// ---- The user's library -------------------------------------------------------------

QCoro::Task<Json> getLikedTracks(Json arguments, McpCallContext context)
{
    // The shared_ptr sits in the coroutine frame and keeps the source alive across the await, even
    // if the app drops it meanwhile. The other handlers hold their source the same way.
    const std::shared_ptr<Source> source = sourceFor(context, arguments, "liked");
    const qint64 offset = offsetArg(arguments);
    const qint64 limit = pageLimit(arguments);
    const TrackPage page = co_await source->liked(offset);
    Json result = sourceResult(*source);
    result["more"] = page.more;
    result["tracks"] = trackList(page.tracks, source->id(), limit);
    co_return result;
}

// Sends the change to the source first and records it in the app state only after that await
// returns. If the source call throws, setLiked is not reached and the app keeps its former mark.
// For a source id "a" and track id "42" the mark is stored under "a:42".
QCoro::Task<Json> likeTrack(Json arguments, McpCallContext context)
{
    AppState& state = *context.state;
    const auto [sourceText, id] = _resolveTrackRef(state, arguments);
    const bool liked = _bool(arguments, "liked").value_or(true);
    const std::shared_ptr<Source> source = resolveSource(state, sourceText, QStringLiteral("like"));
    // A source with a raw caller gets the operation by name with JSON parameters, here "id" and
    // "on"; other sources get the typed like call. Both paths must carry the same id and
    // direction.
    if (RawCallSource* caller = rawCallerOf(source.get())) {
        Json params = Json::object();
        params["id"] = json::toStd(id);
        params["on"] = liked;
        co_await caller->raw(QStringLiteral("like"), std::move(params));
    } else {
        co_await source->like(id, liked);
    }
    // The key of the source that took the like, which is not the given text
    // when none was given and another source stood in.
    state.setLiked(source->id() + u':' + id, liked);
    Json result = Json::object();
    result["ok"] = true;
    result["source"] = json::toStd(source->id());
    result["id"] = json::toStd(id);
    result["liked"] = liked;
    co_return result;
}

QCoro::Task<Json> getSavedAlbums(Json arguments, McpCallContext context)
{
    const std::shared_ptr<Source> source = sourceFor(context, arguments, "savedAlbums");
    const qint64 offset = offsetArg(arguments);
    const qint64 limit = pageLimit(arguments);
    const QList<Album> albums = co_await source->savedAlbums(offset);
    Json list = Json::array();
    // mid(0, limit) copes with a short list: with limit 30, 45 albums give the first 30 and 12
    // albums give 12. An empty list still yields an "albums" key with an empty array.
    for (const Album& album : albums.mid(0, limit)) list.push_back(albumForm(album));
    Json result = sourceResult(*source);
    result["albums"] = std::move(list);
    co_return result;
}

// Takes no offset, since neither the raw nor the typed call is given one; the schema below offers
// just source and limit to match.
QCoro::Task<Json> getRecentPlayed(Json arguments, McpCallContext context)
{
    const std::shared_ptr<Source> source = sourceFor(context, arguments, "recent");
    const qint64 limit = pageLimit(arguments);
    QList<Track> tracks;
    if (RawCallSource* caller = rawCallerOf(source.get()))
        tracks = co_await rawTracks(source, caller, QStringLiteral("recent"), Json());
    else
        tracks = co_await source->recent();
    Json result = sourceResult(*source);
    result["tracks"] = trackList(tracks, source->id(), limit);
    co_return result;
}

QCoro::Task<Json> getSourceLibrary(Json arguments, McpCallContext context)
{
    const std::shared_ptr<Source> source = sourceFor(context, arguments, "library");
    // A missing kind, and one that searchKindFromName does not know, both end up as tracks instead
    // of an error. The kind used goes back in the answer, so the client can see what it got.
    const SearchKind kind =
        searchKindFromName(_str(arguments, "kind", QStringLiteral("tracks"))).value_or(SearchKind::tracks);
    const qint64 offset = offsetArg(arguments);
    const qint64 limit = pageLimit(arguments);
    const SearchResult found = co_await source->library(kind, offset);
    const QString sourceId = source->id();

    Json result = sourceResult(*source);
    result["kind"] = json::toStd(searchKindName(kind));
    result["more"] = found.more;
    // Empty lists leave their key out, so a page without results holds just source, kind and more.
    // The limit applies to each list on its own.
    if (!found.tracks.isEmpty()) result["tracks"] = trackList(found.tracks, sourceId, limit);
    if (!found.albums.isEmpty()) {
        Json list = Json::array();
        for (const Album& album : found.albums.mid(0, limit)) list.push_back(albumForm(album));
        result["albums"] = std::move(list);
    }
    if (!found.artists.isEmpty()) {
        Json list = Json::array();
        for (const Artist& artist : found.artists.mid(0, limit)) list.push_back(idName(artist.id, artist.name));
        result["artists"] = std::move(list);
    }
    co_return result;
}

// ---- Discovery -------------------------------------------------------------------------

QCoro::Task<Json> getAlbum(Json arguments, McpCallContext context)
{
    const QString id = _str(arguments, "id");
    // The schema's "required" asks for the key alone, so an empty string is refused here, before a
    // source is resolved. Unlike like_track, this tool does not fall back to the current track.
    if (id.isEmpty()) throw ArgumentError(QStringLiteral("id is required."));
    const std::shared_ptr<Source> source = sourceFor(context, arguments, "album");
    const AlbumPage page = co_await source->album(id);
    Json result = sourceResult(*source);
    result["album"] = albumForm(page.album);
    result["tracks"] = trackList(page.tracks, source->id());
    co_return result;
}

QCoro::Task<Json> getArtist(Json arguments, McpCallContext context)
{
    const QString id = _str(arguments, "id");
    if (id.isEmpty()) throw ArgumentError(QStringLiteral("id is required."));
    const std::shared_ptr<Source> source = sourceFor(context, arguments, "artist");
    const ArtistPage page = co_await source->artist(id);
    Json albums = Json::array();
    for (const Album& album : page.albums.mid(0, kArtistAlbums)) {
        // The artist is already named once in the answer, so these entries leave it out instead of
        // using albumForm.
        Json entry = idName(album.id, album.name);
        putNonEmpty(entry, "released", album.released);
        albums.push_back(std::move(entry));
    }
    Json related = Json::array();
    for (const Artist& artist : page.related.mid(0, kArtistRelated)) related.push_back(idName(artist.id, artist.name));
    Json result = sourceResult(*source);
    result["artist"] = idName(page.artist.id, page.artist.name);
    result["tracks"] = trackList(page.tracks, source->id(), kArtistTracks);
    result["albums"] = std::move(albums);
    result["related"] = std::move(related);
    co_return result;
}

QCoro::Task<Json> getSimilarTracks(Json arguments, McpCallContext context)
{
    const auto [sourceText, id] = _resolveTrackRef(*context.state, arguments);
    const std::shared_ptr<Source> source = resolveSource(*context.state, sourceText, QStringLiteral("similar"));
    QList<Track> tracks;
    if (RawCallSource* caller = rawCallerOf(source.get())) {
        Json params = Json::object();
        params["id"] = json::toStd(id);
        tracks = co_await rawTracks(source, caller, QStringLiteral("similar"), std::move(params));
    } else {
        tracks = co_await source->similar(id);
    }
    Json result = sourceResult(*source);
    // Tells the client which track served as the seed, which it may not know when it gave no id
    // and the current track was taken.
    result["seedId"] = json::toStd(id);
    result["tracks"] = trackList(tracks, source->id());
    co_return result;
}

// Lists are present only for the parts the section has, so one holding just playlists gives its
// title and playlists. Of 20 albums the first 12 are sent, as id and name without artist or date.
Json sectionForm(const Section& section, const QString& sourceId)
{
    Json j = Json::object();
    putNonEmpty(j, "title", section.title);
    if (!section.tracks.isEmpty()) j["tracks"] = trackList(section.tracks, sourceId, kSectionItems);
    if (!section.albums.isEmpty()) {
        Json list = Json::array();
        for (const Album& album : section.albums.mid(0, kSectionItems)) list.push_back(idName(album.id, album.name));
        j["albums"] = std::move(list);
    }
    if (!section.playlists.isEmpty()) {
        Json list = Json::array();
        for (const Playlist& playlist : section.playlists.mid(0, kSectionItems))
            list.push_back(idName(playlist.id, playlist.name));
        j["playlists"] = std::move(list);
    }
    if (!section.modes.isEmpty()) {
        Json list = Json::array();
        for (const Mode& mode : section.modes) {
            Json entry = Json::object();
            entry["title"] = json::toStd(mode.title);
            putNonEmpty(entry, "station", mode.station);
            putNonEmpty(entry, "playlist", mode.playlist);
            list.push_back(std::move(entry));
        }
        j["modes"] = std::move(list);
    }
    return j;
}

QCoro::Task<Json> getHome(Json arguments, McpCallContext context)
{
    const std::shared_ptr<Source> source = sourceFor(context, arguments, "home");
    const Browse page = co_await source->home();
    Json sections = Json::array();
    // Each section yields an entry in the source's order, even one whose lists are empty.
    for (const Section& section : page.sections) sections.push_back(sectionForm(section, source->id()));
    Json result = sourceResult(*source);
    putNonEmpty(result, "title", page.title);
    result["sections"] = std::move(sections);
    co_return result;
}

QCoro::Task<Json> getHotSearches(Json arguments, McpCallContext context)
{
    const std::shared_ptr<Source> source = sourceFor(context, arguments, "hotSearches");
    const QList<HotSearch> list = co_await source->hotSearches();
    Json items = Json::array();
    for (const HotSearch& hot : list) {
        Json entry = Json::object();
        entry["word"] = json::toStd(hot.word);
        putNonEmpty(entry, "hint", hot.hint);
        items.push_back(std::move(entry));
    }
    Json result = sourceResult(*source);
    result["items"] = std::move(items);
    co_return result;
}

}  // namespace

// When adding a tool, take its category from the enum of mlv_discover_tools, and give it the
// requiredOp that its handler resolves a source with. Otherwise the registry would offer the tool
// on the strength of an operation it does not use.
QList<McpTool> libraryAndDiscoveryTools()
{
    const Prop source{.name = "source", .type = "string"};
    const Prop offset{.name = "offset", .type = "integer", .fallback = Json(0), .minimum = 0};
    const Prop limit{.name = "limit", .type = "integer", .fallback = Json(30), .minimum = 1, .maximum = 100};
    const Prop id{.name = "id", .type = "string"};
    const Json paged = schema({source, offset, limit});
    // get_similar_tracks does not use this, because there a missing id stands for the current
    // track.
    const Json byId = schema({source, id}, {"id"});
    const Json sourceOnly = schema({source});

    QList<McpTool> tools;
    tools.append(lazyTool({.name = "get_liked_tracks",
                           .category = "library",
                           .description = "Get user liked/favorited tracks from a music source.",
                           .requiredOp = QStringLiteral("liked")},
                          paged, getLikedTracks));
    // The one tool here marked as changing data; the others leave readOnly and mutates at their
    // defaults.
    tools.append(lazyTool({.name = "like_track",
                           .category = "library",
                           .description = "Like or unlike a track (defaults to the currently playing track).",
                           .requiredOp = QStringLiteral("like"),
                           .readOnly = false,
                           .mutates = true},
                          schema({source, id, {.name = "liked", .type = "boolean", .fallback = Json(true)}}),
                          likeTrack));
    tools.append(lazyTool({.name = "get_saved_albums",
                           .category = "library",
                           .description = "Get saved/collected albums from a music source.",
                           .requiredOp = QStringLiteral("savedAlbums")},
                          paged, getSavedAlbums));
    tools.append(lazyTool({.name = "get_recent_played",
                           .category = "library",
                           .description = "Get recently played tracks from a music source.",
                           .requiredOp = QStringLiteral("recent")},
                          schema({source, limit}), getRecentPlayed));
    // The default "tracks" declared here and the fallback in getSourceLibrary have to agree.
    tools.append(lazyTool(
        {.name = "get_source_library",
         .category = "library",
         .description = "Browse full library (tracks, albums, or artists) on local or self-hosted "
                        "music sources.",
         .requiredOp = QStringLiteral("library")},
        schema(
            {source,
             {.name = "kind", .type = "string", .values = {"tracks", "albums", "artists"}, .fallback = Json("tracks")},
             offset,
             limit}),
        getSourceLibrary));
    tools.append(lazyTool({.name = "get_album",
                           .category = "discovery",
                           .description = "Get album metadata and tracklist by ID.",
                           .requiredOp = QStringLiteral("album")},
                          byId, getAlbum));
    tools.append(lazyTool({.name = "get_artist",
                           .category = "discovery",
                           .description = "Get artist top tracks, albums, and related artists by ID.",
                           .requiredOp = QStringLiteral("artist")},
                          byId, getArtist));
    tools.append(lazyTool({.name = "get_similar_tracks",
                           .category = "discovery",
                           .description = "Get tracks similar to a given track (defaults to currently playing track).",
                           .requiredOp = QStringLiteral("similar")},
                          schema({source, id}), getSimilarTracks));
    tools.append(lazyTool({.name = "get_home",
                           .category = "discovery",
                           .description = "Get home feed recommendations and sections from a source.",
                           .requiredOp = QStringLiteral("home")},
                          sourceOnly, getHome));
    tools.append(lazyTool({.name = "get_hot_searches",
                           .category = "discovery",
                           .description = "Get trending / hot search keywords from a music source.",
                           .requiredOp = QStringLiteral("hotSearches")},
                          sourceOnly, getHotSearches));
    return tools;
}

}  // namespace mcp::tools_source

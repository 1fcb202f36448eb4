/*
 * Answers tool calls for stations, dislikes, comments, sources and in-app navigation, and builds
 * the registry records for those tools. Calls that concern a track or station resolve a source for
 * the needed operation and await it, or go through AppState when playback itself has to change.
 * The source and navigation calls work on AppState directly and need no source operation. Replies
 * that describe the app, such as the queue length, active source or current path, are read back
 * from the state after the change, so the change has to come first.
 */
#include "mcp/tools_station_nav.h"

#include <algorithm>

#include "core/errors.h"
#include "mcp/tool_args.h"
#include "mcp/tool_schema.h"
#include "mcp/tools_source.h"
#include "music/raw_call_source.h"
#include "music/source.h"
#include "state/app_state.h"
#include "state/routes.h"

namespace mcp::tools_source {

namespace {

using tools_core::_str;
using tools_core::resolveSource;

// Upper limit on the comments listed in one reply, however many the source's page holds.
constexpr qsizetype kCommentsShown = 30;

// ---- Stations and dislikes -----------------------------------------------------------

// The failure of a station that did not start, worded for the client when the
// source gave no message.
SourceError stationFailure(const SourceError& failure, const QString& name)
{
    // A message from the source wins and passes through untouched. Otherwise the kind is kept and
    // only the text is made up, so code that looks at the kind sees no difference. For a station
    // named "Jazz" of kind unavailable the client reads: Station "Jazz" has no playable tracks.
    if (!failure.message().isEmpty()) return failure;
    const QString quoted = u'"' + name + u'"';
    if (failure.kind() == SourceErrorKind::unavailable)
        return SourceError(failure.kind(),
                           QStringLiteral("Station ") + quoted + QStringLiteral(" has no playable tracks."));
    return SourceError(failure.kind(), QStringLiteral("Station ") + quoted + QStringLiteral(" could not be started."));
}

// Starts a station through AppState, not through the source, because the queue and the playing
// track change with it. Resolving the source first turns the optional "source" argument into a
// definite source id for that call.
QCoro::Task<Json> startStation(Json arguments, McpCallContext context)
{
    AppState& state = *context.state;
    const QString stationId = _str(arguments, "id");
    if (stationId.isEmpty()) throw ArgumentError(QStringLiteral("id is required."));
    const std::shared_ptr<Source> source = resolveSource(state, _str(arguments, "source"), QStringLiteral("station"));
    const QString given = _str(arguments, "name");
    // The id stands in for a missing name, so the state and any error text have something to show.
    const QString name = given.isEmpty() ? stationId : given;
    const QString seed = _str(arguments, "seed");
    const QString sourceId = source->id();

    // An absent seed is passed as no value and not as an empty id.
    std::optional<QString> seedId;
    if (!seed.isEmpty()) seedId = seed;
    // A named task (docs/coroutines.md).
    QCoro::Task<std::optional<SourceError>> start = state.startStation(sourceId, stationId, name, std::nullopt, seedId);
    const std::optional<SourceError> failure = co_await std::move(start);
    // startStation reports a failure as its result, so it has to be thrown here for the client to
    // get an error in place of an "ok" reply.
    if (failure) throw stationFailure(*failure, name);

    Json result = Json::object();
    result["ok"] = true;
    result["source"] = json::toStd(sourceId);
    result["station"] = json::toStd(stationId);
    // Queue and track are read only after a successful start, so they describe the station and not
    // what played before.
    result["queueLength"] = state.queue().size();
    result["nowPlaying"] = tools_core::serializeTrack(state.track());
    co_return result;
}

// Dislikes a track by one of three paths: through AppState when it is the playing one, as a raw
// call when the source has a raw caller, or with the typed method. The playing track is tested
// first because only that path also skips it and drops it from the queue.
QCoro::Task<Json> dislikeTrack(Json arguments, McpCallContext context)
{
    AppState& state = *context.state;
    const auto [sourceText, trackId] = _resolveTrackRef(state, arguments);
    const std::shared_ptr<Source> source = resolveSource(state, sourceText, QStringLiteral("dislike"));
    const data::Track current = state.track();
    // Something may not be playing even when an "id" was given, hence the null test first. Source
    // and id must both match, since two sources may use the same id for different tracks.
    if (current.track && current.track->source == sourceText && current.track->id == trackId) {
        // The playing track: the state skips it, drops it from the queue and
        // tells the source.
        QCoro::Task<std::optional<SourceError>> dislike = state.dislikeTrack(current);
        const std::optional<SourceError> failure = co_await std::move(dislike);
        // As with stations, the state returns the failure as a value; the other two paths have no
        // result to check here.
        if (failure) throw *failure;
    } else if (RawCallSource* caller = rawCallerOf(source.get())) {
        Json params = Json::object();
        params["id"] = json::toStd(trackId);
        // "station" is sent even when it was not given, then as an empty text.
        params["station"] = json::toStd(_str(arguments, "station"));
        co_await caller->raw(QStringLiteral("dislike"), std::move(params));
    } else {
        const QString station = _str(arguments, "station");
        co_await source->dislike(trackId, station);
    }
    Json result = Json::object();
    result["ok"] = true;
    result["source"] = json::toStd(source->id());
    result["id"] = json::toStd(trackId);
    co_return result;
}

// ---- Comments ---------------------------------------------------------------------------

Json commentForm(const Comment& comment)
{
    Json j = Json::object();
    j["id"] = json::toStd(comment.id);
    j["user"] = json::toStd(comment.userName);
    j["text"] = json::toStd(comment.text);
    j["likes"] = comment.likes;
    j["liked"] = comment.liked;
    // A time of zero or less is left out, so a client does not show it as a real date.
    if (comment.time > 0) j["time"] = comment.time;
    return j;
}

// Fetches one page of a track's comments, starting at "offset". The sort text goes to the source
// as given, "hot" when missing, with no check here against the values in the schema.
QCoro::Task<Json> getComments(Json arguments, McpCallContext context)
{
    const auto [sourceText, trackId] = _resolveTrackRef(*context.state, arguments);
    const std::shared_ptr<Source> source = resolveSource(*context.state, sourceText, QStringLiteral("comments"));
    const QString sort = _str(arguments, "sort", QStringLiteral("hot"));
    // Negative offsets become 0 and those above 10000 become 10000.
    const qint64 offset = offsetArg(arguments);
    const CommentPage page = co_await source->comments(trackId, offset, sort);

    Json comments = Json::array();
    // mid() copes with a short page: 12 comments give 12, and 50 give the first 30.
    for (const Comment& comment : page.comments.mid(0, kCommentsShown)) comments.push_back(commentForm(comment));
    Json result = Json::object();
    result["source"] = json::toStd(source->id());
    result["id"] = json::toStd(trackId);
    // The source's own total, not the number of comments listed below.
    result["total"] = page.total;
    result["more"] = page.more;
    result["comments"] = std::move(comments);
    co_return result;
}

QCoro::Task<Json> postComment(Json arguments, McpCallContext context)
{
    const QString text = _str(arguments, "text");
    // Checked before the track is resolved, so an empty text is reported first even when nothing
    // is playing.
    if (text.isEmpty()) throw ArgumentError(QStringLiteral("text is required."));
    const auto [sourceText, trackId] = _resolveTrackRef(*context.state, arguments);
    const std::shared_ptr<Source> source = resolveSource(*context.state, sourceText, QStringLiteral("postComment"));
    // Empty when the call is no reply; the source gets the empty text in that case.
    const QString replyTo = _str(arguments, "replyTo");
    const std::optional<Comment> posted = co_await source->postComment(trackId, text, replyTo);
    Json result = Json::object();
    result["ok"] = true;
    result["source"] = json::toStd(source->id());
    result["id"] = json::toStd(trackId);
    // The source may accept a comment without returning it. The reply is then still "ok" but has
    // no "commentId", so clients must not count on that key.
    if (posted) putNonEmpty(result, "commentId", posted->id);
    co_return result;
}

// Sets the like to a given state and does not toggle it, so repeating a call asks for the same
// state again. That is why its record keeps the idempotent default while the other writing tools
// for tracks and comments turn it off.
QCoro::Task<Json> likeComment(Json arguments, McpCallContext context)
{
    const QString commentId = _str(arguments, "commentId");
    if (commentId.isEmpty()) throw ArgumentError(QStringLiteral("commentId is required."));
    const auto [sourceText, trackId] = _resolveTrackRef(*context.state, arguments);
    // A missing flag means like; only a JSON false takes the like away.
    const bool liked = _bool(arguments, "liked").value_or(true);
    const std::shared_ptr<Source> source = resolveSource(*context.state, sourceText, QStringLiteral("likeComment"));
    if (RawCallSource* caller = rawCallerOf(source.get())) {
        Json params = Json::object();
        params["id"] = json::toStd(trackId);
        params["commentId"] = json::toStd(commentId);
        // The raw call names the flag "on", while the tool's argument and reply call it "liked".
        params["on"] = liked;
        co_await caller->raw(QStringLiteral("likeComment"), std::move(params));
    } else {
        co_await source->likeComment(trackId, commentId, liked);
    }
    Json result = Json::object();
    result["ok"] = true;
    result["commentId"] = json::toStd(commentId);
    result["liked"] = liked;
    co_return result;
}

// ---- Sources ----------------------------------------------------------------------------

QCoro::Task<Json> listSources(Json, McpCallContext context)
{
    const AppState& state = *context.state;
    const QString active = state.sourceId();
    Json sources = Json::array();
    for (const std::shared_ptr<Source>& source : state.sources().all()) {
        const QString id = source->id();
        Json entry = Json::object();
        entry["id"] = json::toStd(id);
        entry["name"] = json::toStd(tools_core::sourceDisplayName(*source));
        entry["active"] = id == active;
        const auto account = state.accounts().constFind(id);
        // Logged in means that the state holds an account under this source's id. "account" is
        // added only then, so its absence goes together with "loggedIn": false.
        entry["loggedIn"] = account != state.accounts().cend();
        if (account != state.accounts().cend()) entry["account"] = idName(account->id, account->name);
        QStringList ops = source->ops().values();
        // Sorted so that the reply does not depend on the order in which values() hands out the
        // operations.
        std::sort(ops.begin(), ops.end());
        Json names = Json::array();
        // as_const keeps the range loop from detaching the Qt list, which would copy it if it were
        // shared.
        for (const QString& op : std::as_const(ops)) names.push_back(json::toStd(op));
        entry["ops"] = std::move(names);
        sources.push_back(std::move(entry));
    }
    Json result = Json::object();
    result["activeSource"] = json::toStd(active);
    result["sources"] = std::move(sources);
    co_return result;
}

// Makes another source the active one. From then on, a track id given without a "source" is looked
// up there, as _resolveTrackRef falls back to the active source.
QCoro::Task<Json> switchSource(Json arguments, McpCallContext context)
{
    AppState& state = *context.state;
    const QString id = _str(arguments, "source");
    // An empty or unknown id is refused before setSource, so a failed call leaves the active
    // source as it was.
    if (id.isEmpty() || !state.sources().get(id))
        throw ArgumentError(QStringLiteral("Unknown music source: \"") + id + QStringLiteral("\"."));
    state.setSource(id);
    Json result = Json::object();
    result["ok"] = true;
    result["activeSource"] = json::toStd(state.sourceId());
    co_return result;
}

// Waits for the whole load before answering, so the album count is that of the refreshed library.
// A long scan keeps the call open for as long.
QCoro::Task<Json> rescanLocalLibrary(Json, McpCallContext context)
{
    AppState& state = *context.state;
    co_await state.loadLibrary();
    Json result = Json::object();
    result["ok"] = true;
    result["albumsCount"] = state.localAlbums().size();
    co_return result;
}

// ---- Navigation -------------------------------------------------------------------------

std::optional<NpTab> npTabNamed(const QString& name)
{
    // Compares with npTabName, so the spelling of a tab is kept in one place. A new tab must be
    // added to this list, or its name is not recognised here.
    for (const NpTab tab : {NpTab::lyrics, NpTab::queue, NpTab::similar, NpTab::comments}) {
        if (npTabName(tab) == name) return tab;
    }
    return std::nullopt;
}

void goToTab(AppState& state, const QString& tab)
{
    // Names are matched exactly, including case. Home and discover are tabs of their own, while
    // library and search go to routes, the library one landing on its albums. Settings is opened
    // with open(), the same call that an explicit route uses.
    if (tab == QLatin1String("home"))
        state.goTab(AppState::kHomeTab);
    else if (tab == QLatin1String("discover"))
        state.goTab(AppState::kDiscoverTab);
    else if (tab == QLatin1String("library"))
        state.go(Route::library(QStringLiteral("albums")).text());
    else if (tab == QLatin1String("search"))
        state.go(Route::search().text());
    else if (tab == QLatin1String("settings"))
        state.open(Route::settings().text());
    // Any other name: no navigation, and no error either.
}

// Handles two independent parts in one call: the page, from "tab" or "route", and then the Now
// Playing view, from "nowPlaying" and "npTab". Either part may be missing; with no arguments
// nothing moves and the reply just tells where the app is.
QCoro::Task<Json> navigateTo(Json arguments, McpCallContext context)
{
    AppState& state = *context.state;
    const QString tab = _str(arguments, "tab");
    const QString route = _str(arguments, "route");
    const std::optional<bool> nowPlaying = _bool(arguments, "nowPlaying");
    const QString npTabText = _str(arguments, "npTab");

    // "tab" wins over "route". A route given along with a tab is ignored, even when the tab name
    // is unknown.
    if (!tab.isEmpty())
        goToTab(state, tab);
    else if (!route.isEmpty())
        // Routes are not checked here: the page host shows what it knows of
        // any text and falls back for the rest.
        state.open(route);

    std::optional<NpTab> chosen;
    // An unknown name falls back to the lyrics tab, whereas a missing one leaves `chosen` empty,
    // which means that no tab was asked for.
    if (!npTabText.isEmpty()) chosen = npTabNamed(npTabText).value_or(NpTab::lyrics);
    // An optional without a value equals neither true nor false, so a missing flag reaches the
    // last branch. With only "npTab": "queue" the tab is set and the view is neither opened nor
    // closed; with "nowPlaying": false the tab choice is dropped.
    if (nowPlaying == true)
        state.openNowPlaying(chosen);
    else if (nowPlaying == false)
        state.closeNowPlaying();
    else if (chosen)
        state.setNpTab(*chosen);

    Json result = Json::object();
    result["ok"] = true;
    // Read back from the state, so the client learns where it ended up, which may differ from what
    // it asked for.
    result["path"] = json::toStd(state.path());
    result["nowPlaying"] = state.nowPlayingOpen();
    result["npTab"] = json::toStd(npTabName(state.npTab()));
    co_return result;
}

// Arguments shared by the track and comment schemas. Both are optional there, since the handlers
// fall back to the playing track.
const Prop kNavSource{.name = "source", .type = "string"};
const Prop kTrackId{.name = "id", .type = "string"};

}  // namespace

// Pairs each handler with its schema and hints. Tools that work on AppState alone have no
// requiredOp, as they do not depend on what a source supports. Hints that are not set keep the
// LazySpec defaults, so a new tool that changes something must at least turn readOnly off.
QList<McpTool> stationAndNavigationTools()
{
    // One empty schema for the two tools whose handlers ignore their arguments.
    const Json noArguments = schema({});

    QList<McpTool> tools;
    tools.append(lazyTool({.name = "start_station",
                           .category = "radio",
                           .description = "Start playing a radio station / endless mix by station ID.",
                           .requiredOp = QStringLiteral("station"),
                           .readOnly = false,
                           .idempotent = false},
                          schema({kNavSource,
                                  {.name = "id", .type = "string", .description = "Station ID."},
                                  {.name = "name", .type = "string", .description = "Optional display name."},
                                  {.name = "seed", .type = "string", .description = "Optional seed track ID."}},
                                 {"id"}),
                          startStation));
    tools.append(
        lazyTool({.name = "dislike_track",
                  .category = "radio",
                  .description = "Mark a track as disliked (defaults to current track) and skip it if playing.",
                  .requiredOp = QStringLiteral("dislike"),
                  .readOnly = false,
                  .idempotent = false,
                  .mutates = true},
                 schema({kNavSource, kTrackId, {.name = "station", .type = "string"}}), dislikeTrack));
    // The schema gives the offset only a lower bound; the upper one of 10000 is applied by
    // offsetArg in the handler.
    tools.append(lazyTool({.name = "get_comments",
                           .category = "comments",
                           .description = "Get comments for a track (defaults to currently playing track).",
                           .requiredOp = QStringLiteral("comments")},
                          schema({kNavSource,
                                  kTrackId,
                                  {.name = "sort", .type = "string", .values = {"hot", "new"}, .fallback = Json("hot")},
                                  {.name = "offset", .type = "integer", .fallback = Json(0), .minimum = 0}}),
                          getComments));
    tools.append(lazyTool(
        {.name = "post_comment",
         .category = "comments",
         .description = "Post a comment on a track (or reply to an existing comment).",
         .requiredOp = QStringLiteral("postComment"),
         .readOnly = false,
         .destructive = true,
         .idempotent = false,
         .mutates = true},
        schema({kNavSource, kTrackId, {.name = "text", .type = "string"}, {.name = "replyTo", .type = "string"}},
               {"text"}),
        postComment));
    tools.append(lazyTool({.name = "like_comment",
                           .category = "comments",
                           .description = "Like or unlike a track comment.",
                           .requiredOp = QStringLiteral("likeComment"),
                           .readOnly = false,
                           .mutates = true},
                          schema({kNavSource,
                                  kTrackId,
                                  {.name = "commentId", .type = "string"},
                                  {.name = "liked", .type = "boolean", .fallback = Json(true)}},
                                 {"commentId"}),
                          likeComment));
    tools.append(lazyTool({.name = "list_sources",
                           .category = "sources",
                           .description = "List all loaded music sources (local library and plugins), login status, "
                                          "and supported operations.",
                           .requiredOp = std::nullopt},
                          noArguments, listSources));
    tools.append(
        lazyTool({.name = "switch_source",
                  .category = "sources",
                  .description = "Switch the active music source in Melvanto.",
                  .requiredOp = std::nullopt,
                  .readOnly = false},
                 schema({{.name = "source", .type = "string", .description = "Target music source ID."}}, {"source"}),
                 switchSource));
    tools.append(lazyTool({.name = "rescan_local_library",
                           .category = "sources",
                           .description = "Rescan local music folders to refresh the local library.",
                           .requiredOp = std::nullopt,
                           .readOnly = false},
                          noArguments, rescanLocalLibrary));
    // The listed names must match those in goToTab and npTabNamed. A name added only here would be
    // accepted without moving the page, or would show the lyrics tab.
    tools.append(lazyTool(
        {.name = "navigate_to",
         .category = "navigation",
         .description = "Navigate the Melvanto UI to a tab/route or open/close the Now Playing overlay.",
         .requiredOp = std::nullopt,
         .readOnly = false},
        schema({{.name = "tab", .type = "string", .values = {"home", "discover", "library", "search", "settings"}},
                {.name = "route", .type = "string", .description = "Explicit in-app route (e.g. /settings, /search)."},
                {.name = "nowPlaying", .type = "boolean", .description = "Open or close the Now Playing view."},
                {.name = "npTab", .type = "string", .values = {"lyrics", "queue", "similar", "comments"}}}),
        navigateTo));
    return tools;
}

}  // namespace mcp::tools_source

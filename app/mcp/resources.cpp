/*
 * Turns the application state into the JSON that the MCP resources return. readMcpResource() picks
 * a builder by URI, serializes its value to text and wraps that text in the contents envelope;
 * resourceDescriptors() advertises the same URIs. The builders read the state at the time of the
 * call and keep nothing between calls, so two reads may differ.
 */
#include "mcp/resources.h"

#include <cmath>

#include "mcp/json_rpc.h"
#include "mcp/tool_args.h"
#include "music/source.h"
#include "state/app_state.h"

namespace mcp {

namespace {

// The number written with that many decimals and read back.
double rounded(double value, int decimals)
{
    // JSON has no notation for NaN or infinity, so such values are reported as 0.
    if (!std::isfinite(value)) return 0.0;
    // Going through decimal text gives the double nearest to the short number, so 12.3456 with two
    // decimals becomes 12.35 without a tail of digits when printed.
    return QString::number(value, 'f', decimals).toDouble();
}

Json descriptor(const char* uri, const char* name, const char* description)
{
    Json j = Json::object();
    j["uri"] = uri;
    j["name"] = name;
    j["description"] = description;
    j["mimeType"] = "application/json";
    return j;
}

// An entry that carries no track has no key to look up and counts as not liked.
bool isLiked(const AppState& state)
{
    const data::Track current = state.track();
    return current.track && state.liked().contains(current.track->key());
}

Json queueTracks(const AppState& state)
{
    Json tracks = Json::array();
    for (qsizetype i = 0; i < state.queue().size(); ++i) {
        Json entry = tools_core::serializeTrack(state.queue().at(i));
        entry["index"] = i;
        // If the state's index lies outside the queue, no entry is marked as current.
        entry["current"] = i == state.index();
        tracks.push_back(std::move(entry));
    }
    return tracks;
}

}  // namespace

// These URIs must match the ones readMcpResource() compares with; a descriptor added here alone
// would advertise a resource that raises an error when read.
Json resourceDescriptors()
{
    return Json::array({
        descriptor("mlv://now-playing", "Now Playing", "Current track, playback state, progress, volume, and mode."),
        descriptor("mlv://queue", "Playback Queue", "Current playback queue and active index."),
        descriptor("mlv://sources", "Music Sources",
                   "Loaded music sources (local & plugins), login status, and supported operations."),
    });
}

Json nowPlayingSnapshot(const AppState& state)
{
    const data::Track current = state.track();
    Json j = Json::object();
    j["playing"] = state.playing();
    j["hasQueue"] = state.hasQueue();
    // The decimals differ by range: position is in hundredths, while progress keeps four places,
    // so 0.123456 is given as 0.1235.
    j["position"] = rounded(state.position(), 2);
    j["duration"] = current.seconds;
    j["progress"] = rounded(state.progress(), 4);
    j["volume"] = rounded(state.volume(), 3);
    j["muted"] = state.muted();
    j["shuffle"] = state.shuffle();
    j["repeat"] = state.repeat();
    j["liked"] = isLiked(state);
    j["hasLyrics"] = state.hasLyrics();
    j["queueIndex"] = state.index();
    j["queueLength"] = state.queue().size();
    j["queueName"] = json::toStd(state.queueName());
    j["activeSource"] = json::toStd(state.sourceId());
    j["track"] = tools_core::serializeTrack(current);
    return j;
}

Json queueValue(const AppState& state)
{
    Json j = Json::object();
    j["index"] = state.index();
    j["total"] = state.queue().size();
    j["from"] = json::toStd(state.from());
    j["name"] = json::toStd(state.queueName());
    j["tracks"] = queueTracks(state);
    return j;
}

Json sourcesValue(const AppState& state)
{
    // Read once, so the per-source active flags and activeSource agree. If that id is not among
    // the loaded sources, no entry is active.
    const QString active = state.sourceId();
    Json sources = Json::array();
    for (const auto& source : state.sources().all()) {
        const QString id = source->id();
        Json entry = Json::object();
        entry["id"] = json::toStd(id);
        entry["name"] = json::toStd(tools_core::sourceDisplayName(*source));
        entry["active"] = id == active;
        // Accounts are looked up by source id; the account object is present just when loggedIn is
        // true, so clients have to treat it as optional.
        const auto account = state.accounts().constFind(id);
        entry["loggedIn"] = account != state.accounts().cend();
        if (account != state.accounts().cend())
            entry["account"] = Json{{"id", json::toStd(account->id)}, {"name", json::toStd(account->name)}};
        QStringList ops = source->ops().values();
        // Sorted so that the same set of operations yields the same text on each read.
        ops.sort();
        Json opList = Json::array();
        for (const QString& op : ops) opList.push_back(json::toStd(op));
        entry["ops"] = std::move(opList);
        sources.push_back(std::move(entry));
    }
    Json j = Json::object();
    j["activeSource"] = json::toStd(active);
    j["sources"] = std::move(sources);
    return j;
}

Json readMcpResource(const QString& uri, const AppState& state)
{
    Json value;
    if (uri == QLatin1String("mlv://now-playing"))
        value = nowPlayingSnapshot(state);
    else if (uri == QLatin1String("mlv://queue"))
        value = queueValue(state);
    else if (uri == QLatin1String("mlv://sources"))
        value = sourcesValue(state);
    else
        throw JsonRpcException(kInvalidParams, QStringLiteral("Unknown resource URI: ") + uri);
    Json content = Json::object();
    content["uri"] = json::toStd(uri);
    content["mimeType"] = "application/json";
    // The value is embedded as a string, not as nested JSON, so a client has to parse the text
    // field separately.
    content["text"] = json::dump(value);
    // Json::array() states that contents is a list, even with its single element, instead of
    // leaving the braces to be interpreted.
    return Json{{"contents", Json::array({std::move(content)})}};
}

}  // namespace mcp

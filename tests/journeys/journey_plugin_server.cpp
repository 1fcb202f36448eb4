/*
 * Plays a small music service over HTTP for tests: catalogue, search, playlists, comments, covers,
 * audio, likes, login and profile. One handler gets each request, builds the catalogue as JSON and
 * compares the path with one route after another, ending in a 404. The catalogue is the same each
 * time; what changes between requests is the stored likes and the count of login polls, while a
 * flag decides whether a login is confirmed. Audio alone asks for a token, and audioRequests()
 * counts by that same token.
 */
#include "journeys/journey_plugin_server.h"

#include <QBuffer>
#include <QImage>
#include <QUrlQuery>

#include "core/json.h"
#include "support/fixture_covers.h"
#include "support/wav_file.h"

namespace journey {

namespace {

QByteArray shorelineJson(const Json& value) { return QByteArray::fromStdString(json::dump(value)); }

HttpTestResponse shorelineOk(const Json& value)
{
    return HttpTestResponse::ok(shorelineJson(value), "application/json");
}

}  // namespace

ShorelineServer::ShorelineServer()
{
    // The handler keeps `this`, so the object must stay at its address while the server can still
    // answer.
    http_.setHandler([this](const HttpTestRequest& request) { return answer(request); });
}

int ShorelineServer::audioRequests(const QString& trackId) const
{
    int count = 0;
    const QByteArray path = "/audio/" + trackId.toUtf8() + ".wav";
    for (const HttpTestRequest& request : http_.requests())
        if (request.path() == path && request.header("x-token") == "shoreline") ++count;
    return count;
}

HttpTestResponse ShorelineServer::answer(const HttpTestRequest& request)
{
    // Drops the last character of url(), because the paths appended below bring their own leading
    // slash.
    const std::string base = url().chopped(1).toStdString();
    const Json artist = {{"id", "ar-1"}, {"name", "Mara Quay"}, {"imageUrl", base + "/cover/ar-1.png"}};
    // The counts here are written by hand and must agree with the tracks below: two for this
    // album, one for the next.
    const Json saltFlats = {{"id", "al-1"},        {"name", "Salt Flats"},     {"imageUrl", base + "/cover/al-1.png"},
                            {"artists", {artist}}, {"released", "2023-05-12"}, {"trackCount", 2}};
    const Json crossings = {{"id", "al-2"},        {"name", "Night Crossings"}, {"imageUrl", base + "/cover/al-2.png"},
                            {"artists", {artist}}, {"released", "2024-10-01"},  {"trackCount", 1}};
    const auto track = [&](const char* id, const char* name, const Json& album) {
        // A track carries only the id, name and image of its album, not the full entry.
        Json albumRef = {{"id", album["id"]}, {"name", album["name"]}, {"imageUrl", album["imageUrl"]}};
        // The extra braces round the artist make a list holding one object; with one pair fewer it
        // would be the object itself.
        return Json{{"id", id},
                    {"name", name},
                    {"duration", kTrackMs},
                    {"artists", {{{"id", "ar-1"}, {"name", "Mara Quay"}}}},
                    {"album", albumRef}};
    };
    // Later routes pick from this list by position, so a new track belongs at the end, or the
    // albums, playlists and play counts below shift.
    const Json tracks = {track("sl-1", "Low Tide", saltFlats), track("sl-2", "Harbour Bell", saltFlats),
                         track("sl-3", "Night Ferry", crossings)};

    const QByteArray path = request.path();
    // Without a question mark indexOf gives -1, so the whole target is parsed; that yields none of
    // the keys read below.
    const QUrlQuery query(QString::fromUtf8(request.target.mid(request.target.indexOf('?') + 1)));
    if (path == "/home") {
        return shorelineOk({{"title", "Shoreline"},
                            {"sections",
                             {{{"title", "New this week"}, {"tracks", tracks}},
                              {{"title", "Albums"}, {"albums", {saltFlats, crossings}}}}}});
    }
    if (path == "/search") {
        Json found = Json::array();
        // Percent escapes are decoded, but QUrlQuery leaves a plus sign as it is, so a space must
        // arrive as %20.
        const QString words = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).toLower();
        // Other kinds and later offsets get an empty list with total 0. A request that leaves out
        // either key finds nothing too.
        if (query.queryItemValue(QStringLiteral("kind")) == QLatin1String("tracks") &&
            query.queryItemValue(QStringLiteral("offset")) == QLatin1String("0")) {
            for (const Json& t : tracks)
                if (json::toQString(t["name"].get<std::string>()).toLower().contains(words)) found.push_back(t);
        }
        return shorelineOk({{"tracks", found}, {"total", found.size()}});
    }
    if (path == "/album/al-1") return shorelineOk({{"album", saltFlats}, {"tracks", {tracks[0], tracks[1]}}});
    if (path == "/album/al-2") return shorelineOk({{"album", crossings}, {"tracks", {tracks[2]}}});
    if (path == "/artist/ar-1")
        return shorelineOk({{"artist", artist}, {"tracks", tracks}, {"albums", {crossings, saltFlats}}});
    // These two entries serve both as summaries in the lists and as the base of the full playlist
    // answers. Only this one is marked as the user's own.
    const Json harbourNights = {{"id", "pl-1"},
                                {"name", "Harbour Nights"},
                                {"imageUrl", base + "/cover/pl-1.png"},
                                {"description", "Slow songs for the last ferry home."},
                                {"owner", "Mara Quay"},
                                {"trackCount", 2},
                                {"mine", true}};
    const Json tideTables = {{"id", "pl-2"},
                             {"name", "Tide Tables"},
                             {"imageUrl", base + "/cover/pl-2.png"},
                             {"owner", "Shoreline"},
                             {"trackCount", 1}};
    if (path == "/browse") {
        return shorelineOk({{"title", "Discover"},
                            {"sections",
                             {{{"title", "Playlists for the coast"}, {"playlists", {harbourNights, tideTables}}},
                              {{"title", "Fresh albums"}, {"albums", {crossings, saltFlats}}},
                              {{"title", "Artists"}, {"artists", {artist}}}}}});
    }
    if (path == "/playlists") return shorelineOk({harbourNights, tideTables});
    if (path == "/playlist/pl-1") {
        Json full = harbourNights;
        // Added to a copy, so the summary stays without tracks. The order, Night Ferry before
        // Harbour Bell, is the reverse of the catalogue's.
        full["tracks"] = {tracks[2], tracks[1]};
        return shorelineOk(full);
    }
    if (path == "/playlist/pl-2") {
        Json full = tideTables;
        full["tracks"] = {tracks[0]};
        return shorelineOk(full);
    }
    // The id after the slash is not looked at here or for the comments: each track gets the same
    // answer.
    if (path.startsWith("/similar/")) return shorelineOk({tracks[0], tracks[1]});
    if (path.startsWith("/comments/")) {
        const auto comment = [](const char* id, const char* who, const char* text, qint64 time, int likes) {
            return Json{
                {"id", id}, {"user", {{"id", who}, {"name", who}}}, {"text", text}, {"time", time}, {"likes", likes}};
        };
        return shorelineOk({{"comments",
                             {comment("c-1", "Ines", "Heard this on the night boat, perfect fit.", 1765800000000, 12),
                              comment("c-2", "Tomo", "The bell at the end gets me every time.", 1765700000000, 4),
                              comment("c-3", "Ruth", "Saving this one for the winter crossings.", 1765600000000, 1)}},
                            {"total", 3}});
    }
    if (path.startsWith("/cover/")) {
        // Cuts the seven characters of "/cover/" and all from the first dot on: "/cover/al-2.png"
        // becomes "al-2".
        const QString name = QString::fromUtf8(path.mid(7)).section(QLatin1Char('.'), 0, 0);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Names not listed, "al-1" among them, get the Salt Flats cover rather than a 404.
        const QString title = name == QLatin1String("al-2")   ? QStringLiteral("Night Crossings")
                              : name == QLatin1String("pl-1") ? QStringLiteral("Harbour Nights")
                              : name == QLatin1String("pl-2") ? QStringLiteral("Tide Tables")
                              : name == QLatin1String("ar-1") ? QStringLiteral("Mara Quay")
                              : name == QLatin1String("u-1")  ? QStringLiteral("Ines Varga")
                                                              : QStringLiteral("Salt Flats");
        // The remainder gives a seed from 0 to 96 that depends on the name alone, so asking again
        // draws the same picture.
        view_fixture::drawCover(title, int(qHash(name) % 97), 300).save(&buffer, "PNG");
        return HttpTestResponse::ok(png, "image/png");
    }
    if (path.startsWith("/audio/")) {
        // Checked before the track id, which is not checked at all: with the token, any name under
        // /audio/ gets the same tone.
        if (request.header("x-token") != "shoreline") return HttpTestResponse::withStatus(403);
        // Uses the same length as the "duration" of the tracks, so what is announced and what
        // plays agree.
        return HttpTestResponse::ok(makeWav(kTrackMs, 8000, 1, 330.0), "audio/wav");
    }
    if (path == "/like" && request.method == "POST") {
        const Json body = json::parse(request.body);
        // A body without "on" counts as false and so takes a like back.
        likes_[json::toQString(body.value("id", std::string()))] = body.value("on", false);
        return shorelineOk(Json::object());
    }
    if (path == "/liked" && request.method == "POST") {
        Json answer = Json::object();
        // Answers each id asked for, with false for those never liked: after a like of sl-1,
        // asking for sl-1 and sl-2 gives true and false.
        for (const Json& id : json::parse(request.body).value("ids", Json::array()))
            answer[id.get<std::string>()] = likes_.value(json::toQString(id.get<std::string>()), false);
        return shorelineOk(answer);
    }
    if (path == "/login/code") return shorelineOk({{"code", "c-7"}, {"url", "https://shoreline.invalid/login?c=c-7"}});
    if (path == "/login/status") {
        // Counts each poll, confirmed or not. The code from /login/code is not compared here; the
        // flag alone decides.
        ++loginPolls_;
        if (confirmLogins_)
            return shorelineOk(
                {{"account", {{"id", "u-1"}, {"name", "Ines Varga"}, {"imageUrl", base + "/cover/u-1.png"}}}});
        return shorelineOk({{"account", nullptr}});
    }
    if (path == "/profile") {
        // A copy, so that the play counts appear only in the profile and not in the catalogue.
        Json top = tracks;
        top[0]["plays"] = 42;
        top[1]["plays"] = 17;
        top[2]["plays"] = 9;
        return shorelineOk(
            {{"name", "Ines Varga"},
             {"imageUrl", base + "/cover/u-1.png"},
             {"signature", "Listening from the harbour wall."},
             {"badges", {"Early listener"}},
             {"facts", {{{"label", "Joined"}, {"value", "2021"}}, {{"label", "City"}, {"value", "Porto"}}}},
             {"stats",
              {{{"label", "Listening time"}, {"unit", "h"}, {"value", 128}},
               {{"label", "Songs played"}, {"value", 1460}},
               {{"label", "Playlists"}, {"value", 2}}}},
             {"topArtists", {{{"artist", artist}, {"plays", 68}}}},
             {"topTracks", {{"title", "Most played"}, {"tracks", top}}},
             {"playlists", {harbourNights, tideTables}}});
    }
    // Also reached by a /like or /liked request that is not a POST.
    return HttpTestResponse::withStatus(404);
}

}  // namespace journey

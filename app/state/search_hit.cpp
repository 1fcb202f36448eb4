#include "state/search_hit.h"

#include "core/errors.h"
#include "core/lenient.h"

namespace {

QString textField(const Json& map, const char* key)
{
    const Json& value = models::field(map, key);
    if (value.is_null()) return {};
    if (!value.is_string()) throw ArgumentError(QStringLiteral("search hit \"%1\" is not a text").arg(QLatin1String(key)));
    return json::toQString(value.get_ref<const std::string&>());
}

}  // namespace

QString SearchHit::key() const { return source + u':' + kind + u':' + id; }

SearchHit SearchHit::ofTrack(const Track& track)
{
    return {QStringLiteral("track"), track.source, track.id, track.name, track.artistNames(), track.album.imageUrl, track};
}

SearchHit SearchHit::fromJson(const Json& map)
{
    SearchHit hit;
    hit.kind = textField(map, "kind");
    hit.source = textField(map, "source");
    hit.id = textField(map, "id");
    hit.title = textField(map, "title");
    hit.sub = textField(map, "sub");
    hit.cover = textField(map, "cover");
    const Json& track = models::field(map, "track");
    if (track.is_object()) hit.track = Track::fromJson(track);
    return hit;
}

Json SearchHit::toJson() const
{
    Json j = Json::object();
    j["kind"] = json::toStd(kind);
    j["source"] = json::toStd(source);
    j["id"] = json::toStd(id);
    j["title"] = json::toStd(title);
    if (!sub.isEmpty()) j["sub"] = json::toStd(sub);
    if (!cover.isEmpty()) j["cover"] = json::toStd(cover);
    if (track) j["track"] = track->toJson();
    return j;
}

/*
 * Builds search hits from tracks and carries them to and from JSON for the stored history. The key
 * made of source, kind and id is what the history compares to find duplicates; the other fields
 * play no part in it.
 */
#include "state/search_hit.h"

#include "core/checked_members.h"
#include "core/lenient.h"

namespace {
const QString kOwner = QStringLiteral("search hit ");
}  // namespace

QString SearchHit::key() const { return source + u':' + kind + u':' + id; }

SearchHit SearchHit::ofTrack(const Track& track)
{
    // Values are matched to the fields by position, and the first six are texts, so reordering the
    // struct's fields would mix them up without a compile error.
    return {QStringLiteral("track"), track.source,         track.id, track.name,
            track.artistNames(),     track.album.imageUrl, track};
}

SearchHit SearchHit::fromJson(const Json& map)
{
    SearchHit hit;
    hit.kind = json::checkedText(map, "kind", kOwner);
    hit.source = json::checkedText(map, "source", kOwner);
    hit.id = json::checkedText(map, "id", kOwner);
    hit.title = json::checkedText(map, "title", kOwner);
    hit.sub = json::checkedText(map, "sub", kOwner);
    hit.cover = json::checkedText(map, "cover", kOwner);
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
    // Empty optional texts are left out; fromJson gives "" for them again.
    if (!sub.isEmpty()) j["sub"] = json::toStd(sub);
    if (!cover.isEmpty()) j["cover"] = json::toStd(cover);
    if (track) j["track"] = track->toJson();
    return j;
}

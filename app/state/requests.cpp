/*
 * Builds the request values for the kinds of page data and holds most of the decoders they point
 * to. Each maker hands its key, operation, arguments, decoder, cache policy and loader to one
 * helper that fills in the fields. Making a request asks no source anything: the loader runs when
 * the code that serves the request calls it with a source. Most decoders check the outer shape of
 * the raw JSON first and then leave the fields to the model's own reader.
 */
#include "state/requests.h"

namespace {

// Gives the JSON type and not the value, so an error message says "array" or "null" without
// carrying content from the answer.
QString typeName(const Json& value) { return QString::fromLatin1(value.type_name()); }

// T cannot be deduced from the decoder and loader parameters, so each call names it; a maker's
// lambda then converts to the matching Loader.
template <typename T>
DataReq<T> request(const QString& sourceId, QString key, QString op, Json params, typename DataReq<T>::Decoder decode,
                   CachePolicy policy, typename DataReq<T>::Loader load, bool tag = false)
{
    DataReq<T> req;
    req.tag = tag;
    req.sourceId = sourceId;
    req.key = std::move(key);
    req.op = std::move(op);
    req.params = std::move(params);
    req.decode = decode;
    req.policy = policy;
    req.load = std::move(load);
    return req;
}

// The inner braces form a name and value pair, so id "42" gives {"id": "42"}; the id stays text
// even when it looks like a number.
Json idParams(const QString& id) { return Json{{"id", json::toStd(id)}}; }

}  // namespace

DataReq<Browse> DataReq<void>::home(const QString& sourceId)
{
    return request<Browse>(sourceId, QStringLiteral("home"), QStringLiteral("home"), Json::object(), &_browse,
                           CachePolicy::home(), [](std::shared_ptr<Source> source) { return source->home(); });
}

DataReq<Browse> DataReq<void>::browse(const QString& sourceId, const QString& page)
{
    // Page "new" gives the key "browse/new". The kind in front keeps requests of different kinds
    // apart, since sameData compares source and key but not the operation.
    return request<Browse>(sourceId, page.isEmpty() ? QStringLiteral("browse") : QStringLiteral("browse/") + page,
                           QStringLiteral("browse"), Json{{"page", json::toStd(page)}}, &_browse, CachePolicy::browse(),
                           [page](std::shared_ptr<Source> source) { return source->browse(page); });
}

DataReq<ArtistPage> DataReq<void>::artist(const QString& sourceId, const QString& id)
{
    return request<ArtistPage>(sourceId, QStringLiteral("artist/") + id, QStringLiteral("artist"), idParams(id),
                               &_artist, CachePolicy::artist(),
                               [id](std::shared_ptr<Source> source) { return source->artist(id); });
}

DataReq<AlbumPage> DataReq<void>::album(const QString& sourceId, const QString& id)
{
    // The loader holds its own copy of the id, because it may run after the caller's string is
    // gone.
    return request<AlbumPage>(sourceId, QStringLiteral("album/") + id, QStringLiteral("album"), idParams(id), &_album,
                              CachePolicy::album(), [id](std::shared_ptr<Source> source) { return source->album(id); });
}

DataReq<Playlist> DataReq<void>::playlist(const QString& sourceId, const QString& id)
{
    return request<Playlist>(sourceId, QStringLiteral("playlist/") + id, QStringLiteral("playlist"), idParams(id),
                             &_playlist, CachePolicy::playlist(),
                             [id](std::shared_ptr<Source> source) { return source->playlist(id); });
}

DataReq<Lyrics> DataReq<void>::lyrics(const QString& sourceId, const QString& id)
{
    return request<Lyrics>(sourceId, QStringLiteral("lyrics/") + id, QStringLiteral("lyrics"), idParams(id), &_lyrics,
                           CachePolicy::lyrics(), [id](std::shared_ptr<Source> source) { return source->lyrics(id); });
}

DataReq<QList<Track>> DataReq<void>::similar(const QString& sourceId, const QString& id)
{
    // The trailing true sets the tag. The decoder is the list one, as the object check in _j would
    // reject a bare list.
    return request<QList<Track>>(
        sourceId, QStringLiteral("similar/") + id, QStringLiteral("similar"), idParams(id), &_trackList,
        CachePolicy::similar(), [id](std::shared_ptr<Source> source) { return source->similar(id); }, true);
}

DataReq<Profile> DataReq<void>::profile(const QString& sourceId)
{
    return request<Profile>(sourceId, QStringLiteral("profile"), QStringLiteral("profile"), Json::object(), &_profile,
                            CachePolicy::profile(), [](std::shared_ptr<Source> source) { return source->profile(); });
}

DataReq<QList<HotSearch>> DataReq<void>::hotSearches(const QString& sourceId)
{
    // This decoder gets the raw value directly, without passing through _j.
    return request<QList<HotSearch>>(sourceId, QStringLiteral("hotSearches"), QStringLiteral("hotSearches"),
                                     Json::object(), &HotSearch::listFrom, CachePolicy::hotSearches(),
                                     [](std::shared_ptr<Source> source) { return source->hotSearches(); });
}

// Hands back the same reference without a copy, so the result is valid only as long as the raw
// value; the decoders below use it within one expression.
const Json& DataReq<void>::_j(const Json& raw)
{
    if (!raw.is_object()) throw DecodeError(QStringLiteral("expected a JSON object, got ") + typeName(raw));
    return raw;
}

Browse DataReq<void>::_browse(const Json& raw) { return Browse::fromJson(_j(raw)); }
ArtistPage DataReq<void>::_artist(const Json& raw) { return ArtistPage::fromJson(_j(raw)); }
AlbumPage DataReq<void>::_album(const Json& raw) { return AlbumPage::fromJson(_j(raw)); }
Playlist DataReq<void>::_playlist(const Json& raw) { return Playlist::fromJson(_j(raw)); }
Lyrics DataReq<void>::_lyrics(const Json& raw) { return Lyrics::fromJson(_j(raw)); }
Profile DataReq<void>::_profile(const Json& raw) { return Profile::fromJson(_j(raw)); }

QList<Track> DataReq<void>::_trackList(const Json& raw)
{
    QList<Track> tracks;
    // Null has to be let through before the array check, which would throw for it.
    if (raw.is_null()) return tracks;
    if (!raw.is_array()) throw DecodeError(QStringLiteral("expected a JSON list of tracks, got ") + typeName(raw));
    for (const Json& element : raw) {
        // One wrong element fails the whole list instead of being dropped: [{}, 5] throws with
        // "number". A returned list therefore has one track per element, in the same order.
        if (!element.is_object())
            throw DecodeError(QStringLiteral("expected a JSON object in the list of tracks, got ") + typeName(element));
        tracks.append(Track::fromJson(element));
    }
    return tracks;
}

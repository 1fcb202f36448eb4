#pragma once

// What a page asks of a source: one request value per piece of page data,
// made by the makers of DataReq<>. AppState serves them (peekData, loadData,
// getData): a plug-in's raw JSON goes through the result store and is decoded
// with `decode`; any other source is asked through `load` and its typed result
// kept in memory.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "cache/swr.h"
#include "core/errors.h"
#include "core/json.h"
#include "music/models.h"
#include "music/source.h"

// A raw result that does not have the shape its request decodes (a plug-in
// answering something other than an object, say).
class DecodeError : public AppError {
public:
    explicit DecodeError(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }
    QString text() const override { return QStringLiteral("Type error: ") + message_; }

private:
    QString message_;
};

// The part of a request that does not depend on the decoded type.
struct DataReqBase {
    // The plug-in marks every object of a list result with its source id
    // before the result is cached (so decoded tracks know their source).
    bool tag = false;
    QString sourceId;
    // The request's key within its source, account and language, such as "album/42".
    QString key;
    // The plug-in operation and its arguments.
    QString op;
    Json params = Json::object();
    CachePolicy policy;

    // Two requests stand for the same data when source and key are equal.
    bool sameData(const DataReqBase& other) const { return sourceId == other.sourceId && key == other.key; }
};

// One piece of source data of type T. Make them with DataReq<>::home(...) and
// the other makers; a request is a plain value.
template <typename T = void>
struct DataReq : DataReqBase {
    // Turns a plug-in's raw result into T; throws DecodeError on a wrong shape.
    // Every request of a kind shares one decoder function, so a cached entry
    // decodes once per decoder.
    using Decoder = T (*)(const Json&);
    // Asks a source that is not a plug-in for the typed result.
    using Loader = std::function<QCoro::Task<T>(std::shared_ptr<Source>)>;

    Decoder decode = nullptr;
    Loader load;
};

// A value the data layer holds and the stored result it was read from. Each
// load or refresh stores a new result, so two hits of one stored result are
// the same delivery and a refreshed one is a new delivery, equal or not.
template <typename T>
struct DataHit {
    T value;
    std::shared_ptr<const void> stored;
};

// The makers. Ids and pages go into keys and arguments unchanged.
template <>
struct DataReq<void> {
    static DataReq<Browse> home(const QString& sourceId);
    // An empty page is the key "browse" and still sends "page": "".
    static DataReq<Browse> browse(const QString& sourceId, const QString& page);
    static DataReq<ArtistPage> artist(const QString& sourceId, const QString& id);
    static DataReq<AlbumPage> album(const QString& sourceId, const QString& id);
    static DataReq<Playlist> playlist(const QString& sourceId, const QString& id);
    static DataReq<Lyrics> lyrics(const QString& sourceId, const QString& id);
    // The only tagged request: a plug-in's similar tracks arrive as a bare list.
    static DataReq<QList<Track>> similar(const QString& sourceId, const QString& id);
    static DataReq<Profile> profile(const QString& sourceId);
    static DataReq<QList<HotSearch>> hotSearches(const QString& sourceId);

private:
    // The raw value as an object; anything else (null too) is a DecodeError.
    static const Json& _j(const Json& raw);
    static Browse _browse(const Json& raw);
    static ArtistPage _artist(const Json& raw);
    static AlbumPage _album(const Json& raw);
    static Playlist _playlist(const Json& raw);
    static Lyrics _lyrics(const Json& raw);
    static Profile _profile(const Json& raw);
    // Null is an empty list; otherwise a list of objects only.
    static QList<Track> _trackList(const Json& raw);
};

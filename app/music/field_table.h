#pragma once

#include <QList>
#include <QString>
#include <concepts>
#include <tuple>

#include "core/json.h"
#include "core/lenient.h"

// The JSON members of a record, listed once for both directions: the reader
// takes each member leniently (a missing or mistyped value gives the empty
// value), the writer puts them in the table's order and leaves out the empty
// ones (_compact).
//
//     constexpr models::FieldTable kArtistFields{
//         models::member("id", &Artist::id),
//         models::member("following", &Artist::following),
//     };
//     Artist Artist::fromJson(const Json& map) { return kArtistFields.read(map); }
//     Json Artist::toJson() const { return kArtistFields.write(*this); }
namespace models {

template <typename Record, typename Value>
struct Member {
    const char* key;
    Value Record::*value;
};

template <typename Record, typename Value>
constexpr Member<Record, Value> member(const char* key, Value Record::*value)
{
    return {key, value};
}

// A record with a reader and a writer of its own.
template <typename R>
concept JsonRecord = requires(const Json& map, const R& record)
{
    {
        R::fromJson(map)
        } -> std::same_as<R>;
    {
        record.toJson()
        } -> std::same_as<Json>;
};

inline void readValue(const Json& v, QString& out) { out = _s(v); }
inline void readValue(const Json& v, bool& out) { out = _b(v); }
inline void readValue(const Json& v, qint64& out) { out = _i(v); }
// The elements that are objects.
template <JsonRecord R>
void readValue(const Json& v, QList<R>& out)
{
    out = _list<R>(v);
}
// Only an object; anything else leaves the empty record.
template <JsonRecord R>
void readValue(const Json& v, R& out)
{
    if (v.is_object()) out = R::fromJson(v);
}

inline Json writeValue(const QString& v) { return json::toStd(v); }
inline Json writeValue(bool v) { return v; }
inline Json writeValue(qint64 v) { return v; }
template <JsonRecord R>
Json writeValue(const QList<R>& list)
{
    Json out = Json::array();
    for (const R& element : list) out.push_back(element.toJson());
    return out;
}
template <JsonRecord R>
Json writeValue(const R& record)
{
    return record.toJson();
}

template <typename Record, typename... Values>
class FieldTable {
public:
    constexpr explicit FieldTable(Member<Record, Values>... members) : members_(members...) {}

    Record read(const Json& map) const
    {
        Record record;
        std::apply([&](const auto&... m) { (readValue(field(map, m.key), record.*(m.value)), ...); }, members_);
        return record;
    }

    Json write(const Record& record) const
    {
        Json out = Json::object();
        std::apply([&](const auto&... m) { ((out[m.key] = writeValue(record.*(m.value))), ...); }, members_);
        return _compact(out);
    }

private:
    std::tuple<Member<Record, Values>...> members_;
};

}  // namespace models

#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <concepts>
#include <optional>
#include <tuple>
#include <type_traits>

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
//
// A member whose value needs more than its type's reader names a reader of
// its own; whole() reads a member from the record's own object. A table with
// either only reads.
namespace models {

// A record with a reader of its own.
template <typename R>
concept JsonReadable = requires(const Json& map)
{
    {
        R::fromJson(map)
        } -> std::same_as<R>;
};

// A record with a reader and a writer of its own.
template <typename R>
concept JsonRecord = JsonReadable<R> && requires(const R& record)
{
    {
        record.toJson()
        } -> std::same_as<Json>;
};

inline void readValue(const Json& v, QString& out) { out = _s(v); }
inline void readValue(const Json& v, bool& out) { out = _b(v); }
inline void readValue(const Json& v, qint64& out) { out = _i(v); }
inline void readValue(const Json& v, double& out) { out = _d(v); }
inline void readValue(const Json& v, QMap<QString, QString>& out) { out = textMap(v); }
// The elements that are objects.
template <JsonReadable R>
void readValue(const Json& v, QList<R>& out)
{
    out = _list<R>(v);
}
// Only an object; anything else leaves the empty record.
template <JsonReadable R>
void readValue(const Json& v, R& out)
{
    if (v.is_object()) out = R::fromJson(v);
}
// Only an object; anything else leaves none.
template <JsonReadable R>
void readValue(const Json& v, std::optional<R>& out)
{
    if (v.is_object()) out = R::fromJson(v);
}

// A value of a type with a reader above.
template <typename Value>
concept Readable = requires(const Json& v, Value& out)
{
    readValue(v, out);
};

template <typename Record, typename Value>
struct Member {
    const char* key;  // null: the record's own object
    Value Record::*value;
    Value (*read)(const Json&);
};

template <typename Record, Readable Value>
constexpr Member<Record, Value> member(const char* key, Value Record::*value)
{
    return {key, value, nullptr};
}

template <typename Record, typename Value>
constexpr Member<Record, Value> member(const char* key, Value Record::*value,
                                       std::type_identity_t<Value (*)(const Json&)> read)
{
    return {key, value, read};
}

template <typename Record, Readable Value>
constexpr Member<Record, Value> whole(Value Record::*value)
{
    return {nullptr, value, nullptr};
}

template <typename Record, typename Value>
constexpr Member<Record, Value> whole(Value Record::*value, std::type_identity_t<Value (*)(const Json&)> read)
{
    return {nullptr, value, read};
}

template <typename Record, typename Value>
void readMember(const Json& map, const Member<Record, Value>& m, Record& record)
{
    const Json& v = m.key ? field(map, m.key) : map;
    Value& out = record.*(m.value);
    if (m.read) {
        out = m.read(v);
    } else if constexpr (Readable<Value>) {
        readValue(v, out);
    }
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
        std::apply([&](const auto&... m) { (readMember(map, m, record), ...); }, members_);
        return record;
    }

    // The elements that are objects.
    QList<Record> readList(const Json& v) const
    {
        QList<Record> out;
        if (!v.is_array()) return out;
        for (const auto& element : v) {
            if (element.is_object()) out.append(read(element));
        }
        return out;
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

#pragma once

#include <QSet>
#include <QString>
#include <nlohmann/json.hpp>

// The one JSON type of the program: keeps key order (files and protocol
// answers have fixed key orders) and tells integers from reals.
using Json = nlohmann::ordered_json;

namespace json {

inline QString toQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
inline std::string toStd(const QString& text) { return text.toUtf8().toStdString(); }

// Compact UTF-8 text; malformed UTF-8 in strings is replaced, never thrown on.
std::string dump(const Json& value);

// The deepest nesting of arrays and objects that parse() accepts.
inline constexpr int kMaxDepth = 512;

// Whether arrays and objects in text (outside strings) nest at most `bound`
// deep; counted without parsing or recursion.
bool nestingWithin(const QByteArray& text, int bound);

// Parses text; throws nlohmann::json::parse_error on malformed input and on
// nesting deeper than kMaxDepth.
Json parse(const QByteArray& text);

// A set of texts as a JSON list in sorted order, so files written from it do
// not change with hash order.
Json sortedList(const QSet<QString>& texts);

}  // namespace json

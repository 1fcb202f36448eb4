#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "core/json.h"

// Lenient readers for values that third-party sources send. None of them
// throws: a missing or mistyped value falls back to the empty value.
namespace models {

// The text form of any value: a text as is, integers as digits, reals as the
// shortest text that reads back ("3.0", "2.5"), true/false, null as "null".
QString textForm(const Json& v);

// The integer a text spells: an optional sign, then decimal digits or "0x"
// and hexadecimal digits, blanks around. None for any other text and for
// values outside 64 bits.
std::optional<qint64> integerFromText(const QString& text);

QString _s(const Json& v);
// Numbers truncated toward zero and held to 64 bits, texts as integerFromText
// reads them; 0 for everything else.
qint64 _i(const Json& v);
bool _b(const Json& v);
double _d(const Json& v);
const Json& _map(const Json& v);
// A text member as is, else the fallback (numbers are not spelled out).
QString textOr(const Json& v, const QString& fallback);
// An object's members in their text forms; empty when v is not an object.
QMap<QString, QString> textMap(const Json& v);

// Member lookup that never throws and never inserts: null for a missing key
// or when v is not an object.
const Json& field(const Json& v, const char* key);

template <typename R>
QList<R> _list(const Json& v)
{
    QList<R> out;
    if (!v.is_array()) return out;
    for (const auto& element : v) {
        if (element.is_object()) out.append(R::fromJson(element));
    }
    return out;
}

// Removes every null, empty text, false, zero and empty-list member in place.
Json& _compact(Json& map);

}  // namespace models

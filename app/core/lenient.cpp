/*
 * Turns loosely typed JSON values into texts, integers, reals, flags and maps without failing.
 * textForm is the common step: the text reader, and the number readers when given a non-number,
 * work on its result. Lookups return references, either into the caller's value or to shared
 * static empties, so nested lookups can be chained without copies or null checks.
 */
#include "core/lenient.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace models {

namespace {

const Json& nullJson()
{
    static const Json empty;
    return empty;
}

const Json& emptyObject()
{
    static const Json empty = Json::object();
    return empty;
}

// Casting a double outside 64 bits is undefined, so the ends are held first. The constant rounds
// to 2^63 as a double; the next double below it is 2^63 - 1024, which still fits.
qint64 truncateToInt(double d)
{
    if (std::isnan(d)) return 0;
    constexpr double maxInt = 9223372036854775807.0;
    if (d >= maxInt) return std::numeric_limits<qint64>::max();
    if (d <= -maxInt) return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(d));
}

// The shortest plain decimal that reads back to the same value, never with
// an exponent, and with ".0" for whole values.
QString realText(double d)
{
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Room for the longest fixed forms: 309 digits for the largest double, about 327 characters
    // for the smallest ones.
    char text[400];
    const auto [end, error] = std::to_chars(text, text + sizeof text, d, std::chars_format::fixed);
    if (error != std::errc()) return QString::number(d, 'g', 17);
    QString result = QString::fromLatin1(text, end - text);
    if (!result.contains(u'.')) result += QStringLiteral(".0");
    return result;
}

}  // namespace

// Reals must be taken before dump(), which may write an exponent: 1e21 becomes
// "1000000000000000000000.0" here. Lists and objects come out as compact JSON.
QString textForm(const Json& v)
{
    if (v.is_string()) return json::toQString(v.get_ref<const std::string&>());
    if (v.is_number_float()) return realText(v.get<double>());
    return json::toQString(json::dump(v));
}

QString _s(const Json& v)
{
    if (v.is_null()) return {};
    return textForm(v);
}

std::optional<qint64> integerFromText(const QString& written)
{
    QString text = written.trimmed();
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    if (text.isEmpty() || text.startsWith(u'+') || text.startsWith(u'-')) return std::nullopt;
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
        if (text.isEmpty()) return std::nullopt;
    }
    // Checked by hand because toULongLong alone would accept inner blanks or a second sign, as in
    // "- 5". "-0x10" arrives here as "10" with base 16 and gives -16.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool digit = u < 128 && (base == 10 ? isdigit(u) != 0 : isxdigit(u) != 0);
        if (!digit) return std::nullopt;
    }
    bool ok = false;
    const quint64 magnitude = text.toULongLong(&ok, base);
    if (!ok) return std::nullopt;
    if (negative) {
        // The negative side reaches one further: 9223372036854775808 is accepted only with a
        // minus, and the unsigned subtraction avoids signed overflow.
        if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1) return std::nullopt;
        return qint64(0 - magnitude);
    }
    if (magnitude > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
    return qint64(magnitude);
}

// The number 12.7 gives 12, but the text "12.7" gives 0, since integerFromText takes no decimal
// point.
qint64 _i(const Json& v)
{
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<qint64>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<quint64>();
        return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    if (v.is_number_float()) return truncateToInt(v.get<double>());
    return integerFromText(textForm(v)).value_or(0);
}

bool _b(const Json& v) { return v.is_boolean() && v.get<bool>(); }

double _d(const Json& v)
{
    if (v.is_number()) return v.get<double>();
    bool ok = false;
    const double d = textForm(v).trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

const Json& _map(const Json& v) { return v.is_object() ? v : emptyObject(); }

// The result points into v, so it must not outlive v.
const Json& field(const Json& v, const char* key)
{
    if (!v.is_object()) return nullJson();
    const auto it = v.find(key);
    return it == v.end() ? nullJson() : *it;
}

// Looks at direct members only: nested values are not cleaned, and an empty object stays.
Json& _compact(Json& map)
{
    if (!map.is_object()) return map;
    for (auto it = map.begin(); it != map.end();) {
        const Json& value = it.value();
        const bool empty = value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty()) ||
                           (value.is_boolean() && !value.get<bool>()) ||
                           (value.is_number() && value.get<double>() == 0.0) || (value.is_array() && value.empty());
        it = empty ? map.erase(it) : std::next(it);
    }
    return map;
}

QString textOr(const Json& v, const QString& fallback)
{
    return v.is_string() ? json::toQString(v.get_ref<const std::string&>()) : fallback;
}

// A null member is kept as the text "null", and the map orders by key, not as the object did.
QMap<QString, QString> textMap(const Json& v)
{
    QMap<QString, QString> map;
    if (!v.is_object()) return map;
    for (auto it = v.begin(); it != v.end(); ++it) map.insert(json::toQString(it.key()), textForm(it.value()));
    return map;
}

}  // namespace models

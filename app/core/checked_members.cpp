/*
 * Looks up members of a parsed JSON object and throws when one has the wrong kind. checkedText
 * goes through checkedMember, so both share one check and one error wording; null passes that
 * check for every kind.
 */
#include "core/checked_members.h"

#include "core/errors.h"
#include "core/lenient.h"

namespace json {

namespace {

bool hasKind(const Json& value, Kind kind)
{
    switch (kind) {
        case Kind::Text: return value.is_string();
        case Kind::List: return value.is_array();
        case Kind::Map: return value.is_object();
        case Kind::Number: return value.is_number();
        case Kind::Flag: return value.is_boolean();
    }
    // A value outside the enumerators matches nothing, so checkedMember throws for it unless the
    // member is null.
    return false;
}

QLatin1String nameOf(Kind kind)
{
    switch (kind) {
        case Kind::Text: return QLatin1String("a string");
        case Kind::List: return QLatin1String("a list");
        case Kind::Map: return QLatin1String("an object");
        case Kind::Number: return QLatin1String("a number");
        case Kind::Flag: return QLatin1String("a boolean");
    }
    return QLatin1String("known");
}

}  // namespace

const Json& checkedMember(const Json& object, const char* key, Kind kind, const QString& owner)
{
    const Json& value = models::field(object, key);
    // The owner is put in front as it stands: owner `x: `, key `tracks`, Kind::List and the value
    // 5 give `x: "tracks" is not a list`.
    if (!value.is_null() && !hasKind(value, kind))
        throw ArgumentError(QStringLiteral("%1\"%2\" is not %3").arg(owner, QLatin1String(key), nameOf(kind)));
    return value;
}

QString checkedText(const Json& object, const char* key, const QString& owner)
{
    const Json& value = checkedMember(object, key, Kind::Text, owner);
    // Past the check only a string or null is left.
    return value.is_string() ? toQString(value.get_ref<const std::string&>()) : QString();
}

}  // namespace json

#pragma once

#include <QString>

#include "core/json.h"

// Readers for our own files, which must have the shape we wrote: a member
// that is present but of another kind is an ArgumentError
// ("<owner>"key" is not a list"), a missing one reads as null or empty.
namespace json {

enum class Kind { Text, List, Map, Number, Flag };

const Json& checkedMember(const Json& object, const char* key, Kind kind, const QString& owner = {});
QString checkedText(const Json& object, const char* key, const QString& owner = {});

}  // namespace json

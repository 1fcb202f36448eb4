#pragma once

#include <QByteArray>
#include <optional>

#include "core/json.h"

// The settings file's text, read in one pass without building the whole
// object. A hand-edited or hostile file may hold anything (tens of megabytes
// of junk under a key of its own, a key with millions of entries): the
// program keeps of it only the members of a size a setting has, at most so
// many of them, and a rewrite carries the others on as text, untouched.
namespace settings_text {

// Values, nested ones counted, and text bytes one kept member may hold.
inline constexpr qsizetype kMaxElements = 4096;
inline constexpr qsizetype kMaxBytes = 1024 * 1024;
// Members kept, the first ones in the file.
inline constexpr qsizetype kMaxMembers = 1024;

// The kept members of the object the UTF-8 JSON text holds, read without
// building what is not kept; none when the text is no JSON object.
std::optional<Json> keptOfText(const QByteArray& text);

// The text of the object with the changes merged in: existing keys keep
// their place (a later copy of a changed key goes), new ones are appended,
// everything else is carried on as it was; compact. None when the text is
// no JSON object.
std::optional<QByteArray> merged(const QByteArray& text, const Json& changes);

}  // namespace settings_text

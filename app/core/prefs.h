#pragma once

#include <QString>

#include "core/json.h"

// The settings file: one JSON object, written by read-merge-write of the
// changed keys only. These functions work on the file itself, at once; the
// program reaches its settings through SettingsFile (core/settings_file.h),
// which keeps them off the main loop.
namespace prefs {

// The file's object as the program keeps it (settings_text: members of a
// setting's size); an empty object when it is missing, unreadable, invalid
// or not an object. A file larger than files::kSettingsReadLimit is
// unreadable, as is a pipe, a device or a folder in its place.
Json read(const QString& path);

struct Read {
    Json values = Json::object();
    // The file is there but cannot be read: no save will replace it.
    bool unreadable = false;
};
// read(), telling also whether the file is there but cannot be read.
Read readFile(const QString& path);

// Merges changes into the file: existing keys keep their place, new keys are
// appended, keys the program does not know survive. The file is replaced
// whole and is readable by its owner only, since it holds the MCP token.
// A file that exists but cannot be parsed is kept aside as <path>.bad (or,
// when that exists, <path>.<time>.bad) rather than overwritten; one that
// cannot be read at all (also a pipe or a device) is left alone. Bytes that
// are not UTF-8 are read as U+FFFD. File-system
// failures are logged with "prefs: ".
void save(const QString& path, const Json& changes);

// save(), telling whether the file now holds the merge, and the object it
// holds then as the program keeps it.
struct Written {
    bool ok = false;
    Json values;
};
Written write(const QString& path, const Json& changes);

}  // namespace prefs

#pragma once

#include <QString>
#include <optional>

#include "core/json.h"
#include "music/models.h"

// A search hit the user opened, remembered in the search history.
struct SearchHit {
    QString kind;  // such as "track"
    QString source;
    QString id;
    QString title;
    QString sub;
    QString cover;
    std::optional<Track> track;

    // <source>:<kind>:<id>
    QString key() const;

    static SearchHit ofTrack(const Track& track);
    // Each text is taken when it is a text, else "". Throws ArgumentError when
    // a text field holds another kind of value.
    static SearchHit fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const SearchHit&) const = default;
};

#pragma once

// What the artist page shows, as the source route builds it: plain values
// with the page's actions in them.

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

#include "state/data.h"

class AppState;

namespace artist {

// One release card.
struct ArtistDisc {
    QString name;
    QString imageUrl;
    // The release year as digits, or "".
    QString year;
    // The album route a tap opens.
    QString route;
    // Localized texts; each may be "".
    QString kind;
    QString date;
    QString count;
    // Plays the release; it reports its own failure.
    std::function<void(AppState&)> onPlay;
};

// One similar artist; a route of "" does not open anything.
struct ArtistRelated {
    QString cover;
    QString name;
    QString route;
};

struct ArtistData {
    QString name;
    QString imageUrl;
    bool following = false;
    // Follows (true) or unfollows the artist; absent when the source cannot.
    std::function<QCoro::Task<void>(bool on)> onFollow;
    QList<data::Track> hotTracks;
    std::optional<ArtistDisc> latest;
    // (title, releases) in the order shown.
    QList<QPair<QString, QList<ArtistDisc>>> groups;
    QList<ArtistRelated> related;
};

}  // namespace artist

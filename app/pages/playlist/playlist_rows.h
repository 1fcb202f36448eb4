#pragma once

// The pure rules of the playlist page: which rows the table shows for a
// filter and a sort, what a play from the page queues, and the texts and
// line limits of the panel.

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "pages/playlist/playlist_data.h"

class AppLocalizations;

namespace playlist {

inline constexpr int kSortDefault = 0;
inline constexpr int kSortTitle = 1;
inline constexpr int kSortAlbum = 2;

// A track whose domain record says it cannot be played; one without a
// domain record counts as available.
bool unavailable(const data::Track& track);

// The indices into data.rows of the rows shown, in table order: rows not
// removed on the page whose lower-case "name artists album" contains the
// trimmed, lower-cased filter; sorted by lower-case title or album by
// UTF-16 code units (equal keys keep the playlist order), or left in
// playlist order.
QList<int> _rows(const PlaylistData& data, const QString& filter, int sort, const QSet<QString>& removed);

// What a play from the page hands to the queue.
struct PlayPlan {
    QList<data::Track> tracks;
    qint64 start = 0;
};
// The playlist's available tracks in playlist order, starting at the given
// track (at the first when it is none or not among them); none when no
// track can be played.
std::optional<PlayPlan> playPlan(const PlaylistData& data, const std::optional<data::Track>& from);

// The owner line's text: the owner, else the track count (the reported one
// when the source gave it, else the rows').
QString ownerText(const AppLocalizations& l, const PlaylistData& data);
// The owner circle's letter: the owner's first user-perceived character,
// "?" without an owner.
QString ownerInitial(const QString& owner);

}  // namespace playlist

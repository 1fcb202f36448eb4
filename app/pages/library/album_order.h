#pragma once

// The two orders of the album shelf (by title, by release date) and the
// ticks of the timeline under it for each order.

#include <QList>
#include <QString>
#include <optional>

#include "pages/library/ticks_painter.h"
#include "state/data.h"

class AppState;

namespace library {

// The shelf's sort indexes; any index but title sorts by release.
constexpr int kSortTitle = 0;
constexpr int kSortReleased = 1;

// The release as a real year (months and days as fractions), or the bare
// year when there is no date; none without either.
std::optional<double> _releasedAt(const data::Album& album);
// The year shown on the face-out album, "" when unknown.
QString _releasedText(const data::Album& album);
// The albums of the current library, or none without a library.
QList<data::Album> _shelf(AppState& state);

// The albums in the order of the sort index: titles ignoring case, or the
// latest release first with undated albums after in library order.
QList<data::Album> orderAlbums(const QList<data::Album>& albums, int sort);

// The timeline ticks of albums in display order, with `current` the index
// of the face-out album.
QList<TimelineTick> timelineTicks(const QList<data::Album>& albums, int sort, int current);
// The same in two steps: the ticks with none strong, a pass over every album
// (made with the order, off the main loop for a long list), and the ticks of
// the face-out album's year or initial made strong, a pass over the ticks.
QList<TimelineTick> timelineTicks(const QList<data::Album>& albums, int sort);
QList<TimelineTick> withCurrentTick(QList<TimelineTick> ticks, const data::Album& current, int sort);
// What the timeline's hover shows for an album.
QString timelineLabel(const data::Album& album, int sort);

}  // namespace library

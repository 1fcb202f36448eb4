#pragma once

// The link segments of a track's artists and album, and how groups of them
// join into one line: "A, B，Album".

#include <QList>

#include "state/data.h"
#include "ui/link_segment.h"

class AppState;

namespace links {

// One segment per artist of the track's domain record, routed to the
// artist's page where its source has one; without artists there, one plain
// segment of the entry's joined artist text (none when that is empty).
QList<LinkSegment> artistLinks(const AppState& state, const data::Track& track);
// The album name routed to its page where the source has one; nothing for
// an entry without an album name.
QList<LinkSegment> albumLinks(const AppState& state, const data::Track& track);
// The non-empty groups in order, ", " between the segments of a group and
// "，" between groups.
QList<LinkSegment> joinLinks(const QList<QList<LinkSegment>>& groups);
// The line of the track's artist names: its artist links joined, ", "
// between two names. Every line of artist names is made here.
QList<LinkSegment> artistLine(const AppState& state, const data::Track& track);

}  // namespace links

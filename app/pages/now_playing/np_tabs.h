#pragma once

// Which pane the now-playing view shows: the stored tab, except that a tab
// the current track's source cannot fill falls back to the queue (the
// stored tab stays, and returns to effect with a capable source). The tab
// bar's pills, in their order, and which of them is lit.

#include <QList>

#include "state/app_state.h"

namespace now_playing {

NpTab effectiveTab(NpTab stored, bool canSimilar, bool canComments);

// The lyrics tab of a track that has no lines and is not loading any shows
// the big track names instead.
bool bigInfo(NpTab effective, bool hasLines, bool loading);

struct TabPill {
    NpTab tab;
    bool active = false;
    bool operator==(const TabPill&) const = default;
};

// Now Playing, Comments (when the source can), Queue, Similar (when it can).
QList<TabPill> tabPills(NpTab stored, bool canSimilar, bool canComments);

}  // namespace now_playing

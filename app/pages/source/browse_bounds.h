#pragma once

// What one page builds of a browse record. A source may send any number of
// sections, items, tabs and chips, and every one of them becomes widgets:
// a page builds at most what a person can take in on it, so that no answer
// stalls the window. What lies beyond the bounds is not shown (a person who
// wants more opens the section's playlist, album or search).

#include <QtGlobal>

#include "music/models.h"

namespace remote {

// Sections of one page, after the empty ones are dropped.
inline constexpr qsizetype kMaxSections = 30;
// Items of each list of a section (its modes, tracks, albums, artists and
// playlists): a shelf of ten columns in two rows is two pages of cards, a
// song grid more than three pages of twelve.
inline constexpr qsizetype kMaxSectionItems = 40;
// Items of all sections of a page: once the sections so far hold this many,
// no further section is built (about ten full shelves).
inline constexpr qsizetype kMaxPageItems = 400;
// Tabs, chips of a filter row, and the groups and tags of a chip; filter
// rows.
inline constexpr qsizetype kMaxChoices = 60;
inline constexpr qsizetype kMaxFilterRows = 8;

// The section with each list cut to kMaxSectionItems.
Section boundedSection(const Section& section);
// The items of a section: modes, tracks, albums, artists and playlists.
qsizetype itemCount(const Section& section);
// The tabs and filters cut to kMaxChoices at every level, and to
// kMaxFilterRows rows (the sections are bounded where they are built, see
// keptSections).
Browse boundedChoices(const Browse& browse);

}  // namespace remote

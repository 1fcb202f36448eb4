/*
 * Cuts a browse record down to what one page may build, working on copies so the caller's record
 * keeps its full lists. Cut lists keep their order and lose their tail; tabs and filter chips are
 * cut level by level down through their groups, while sections have their item lists cut one by
 * one.
 */
#include "pages/source/browse_bounds.h"

namespace remote {

namespace {

template <typename T>
QList<T> firstOf(const QList<T>& list, qsizetype count)
{
    return list.size() <= count ? list : list.first(count);
}

// Declared ahead because the next two functions call each other: a group's options are choices
// that may have groups too. The recursion ends at a choice without groups.
Choice boundedChoice(const Choice& choice);

QList<Choice> boundedChoiceList(const QList<Choice>& choices)
{
    QList<Choice> out;
    const QList<Choice> kept = firstOf(choices, kMaxChoices);
    out.reserve(kept.size());
    for (const Choice& choice : kept) out.append(boundedChoice(choice));
    return out;
}

Choice boundedChoice(const Choice& choice)
{
    Choice out = choice;
    out.groups = firstOf(choice.groups, kMaxChoices);
    for (ChoiceGroup& group : out.groups) group.options = boundedChoiceList(group.options);
    return out;
}

}  // namespace

Section boundedSection(const Section& section)
{
    Section out = section;
    out.modes = firstOf(section.modes, kMaxSectionItems);
    out.tracks = firstOf(section.tracks, kMaxSectionItems);
    out.albums = firstOf(section.albums, kMaxSectionItems);
    out.artists = firstOf(section.artists, kMaxSectionItems);
    out.playlists = firstOf(section.playlists, kMaxSectionItems);
    return out;
}

qsizetype itemCount(const Section& section)
{
    return section.modes.size() + section.tracks.size() + section.albums.size() + section.artists.size() +
           section.playlists.size();
}

Browse boundedChoices(const Browse& browse)
{
    Browse out = browse;
    out.tabs = boundedChoiceList(browse.tabs);
    out.filters.clear();
    // An empty row is kept and counts toward kMaxFilterRows like a full one.
    for (const QList<Choice>& row : firstOf(browse.filters, kMaxFilterRows)) out.filters.append(boundedChoiceList(row));
    return out;
}

}  // namespace remote

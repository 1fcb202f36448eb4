/*
 * Builds the shelf's list in two stages: the row from the spine widths, then the ids and first
 * sightings, which are skipped when the ids match the ones shown before, in the same order.
 */
#include "pages/library/shelf_list.h"

#include "core/step_probe.h"

namespace library {

ShelfList makeShelfList(QList<data::Album> albums, const ShelfSeen& seen)
{
    probe::step("album shelf: list");
    ShelfList list;
    list.albums = std::move(albums);
    list.after = seen.lists;
    const qsizetype n = list.albums.size();
    QList<double> spines;
    spines.reserve(n);
    for (const data::Album& album : std::as_const(list.albums)) spines.append(album.spineWidth);
    list.row = ShelfRow(std::move(spines));

    list.sameIds = seen.ids.size() == n;
    for (qsizetype i = 0; list.sameIds && i < n; ++i) list.sameIds = seen.ids.at(i) == list.albums.at(i).id;
    if (list.sameIds) return list;

    list.ids.reserve(n);
    list.indexOf.reserve(n);
    list.fresh.reserve(n);
    list.known = seen.known;
    bool anyFresh = false;
    for (qsizetype i = 0; i < n; ++i) {
        QString id = list.albums.at(i).id;
        // Repeats are numbered from 2: a second "a7" becomes "a7\n2" and a third "a7\n3", so
        // indexOf holds one index per id.
        for (int k = 2; list.indexOf.contains(id); ++k) id = list.albums.at(i).id + QStringLiteral("\n%1").arg(k);
        list.ids.append(id);
        list.indexOf.insert(id, int(i));
        const bool fresh = !list.known.contains(id);
        if (fresh) list.known.insert(id);
        list.fresh.append(fresh);
        anyFresh = anyFresh || fresh;
    }
    if (!anyFresh) list.fresh.clear();
    return list;
}

}  // namespace library

/*
 * Ties the tab numbers to route names, library kinds and translated texts. Every list follows the
 * order of the Tab enum, so a new tab must take the same position in each.
 */
#include "pages/coverflow/labels.h"

#include "pages/library/tab_count.h"

#include "l10n/l10n.h"
#include "state/source_library.h"

namespace coverflow {

const QStringList& tabNames()
{
    static const QStringList names{QStringLiteral("songs"), QStringLiteral("albums"), QStringLiteral("playlists"),
                                   QStringLiteral("artists")};
    return names;
}

// An unknown name gives -1, which is raised to 0, the songs tab.
int tabOf(const QString& name) { return std::max(0, int(tabNames().indexOf(name))); }

QString kindOf(int tab)
{
    switch (tab) {
        case albums: return SourceLibrary::kAlbums;
        case playlists: return SourceLibrary::kPlaylists;
        case artists: return SourceLibrary::kArtists;
        default: return SourceLibrary::kTracks;
    }
}

// Built on each call from the current localizations, unlike the fixed route names.
QStringList _labels()
{
    const AppLocalizations& l = l10n::L();
    return {l.tabSongs(), l.tabAlbums(), l.tabPlaylists(), l.tabArtists()};
}

QStringList _empty()
{
    const AppLocalizations& l = l10n::L();
    return {l.libraryNoSongs(), l.libraryNoAlbums(), l.libraryNoPlaylists(), l.libraryNoArtists()};
}

QString _count(qint64 number) { return library::tabCount(number); }

}  // namespace coverflow

/*
 * Picks the widget for a section by comparing its style with the known names and then checking
 * that the lists this widget shows hold something.
 */
#include "pages/home/home_section.h"

#include "pages/home/card_grid.h"
#include "pages/home/chart_cards.h"
#include "pages/home/modes_section.h"
#include "pages/home/shelf.h"
#include "pages/home/song_grid.h"

namespace home_sections {

// Each style looks only at its own lists: a "songs" section with playlists but no tracks gives
// null, as does an unknown style, so callers have to check the result. The conditions match those
// of home_layout::entryOf; change both together, or the remembered layout will list sections that
// are not drawn.
QWidget* homeSection(AppState& app, const QString& sourceId, const Section& section, QWidget* parent)
{
    const QString& style = section.style;
    QWidget* view = nullptr;
    if (style == QLatin1String("modes")) {
        // This view takes the modes alone, while the others get the whole section.
        if (!section.modes.isEmpty()) view = new ModesSection(app, sourceId, section.modes, parent);
    } else if (style == QLatin1String("shelf")) {
        if (!section.playlists.isEmpty() || !section.tracks.isEmpty() || !section.albums.isEmpty() ||
            !section.artists.isEmpty())
            view = new Shelf(app, sourceId, section, parent);
    } else if (style == QLatin1String("songs")) {
        if (!section.tracks.isEmpty()) view = new SongGrid(app, sourceId, section, parent);
    } else if (style == QLatin1String("charts")) {
        if (!section.playlists.isEmpty()) view = new ChartCards(app, sourceId, section, parent);
    } else if (style == QLatin1String("grid")) {
        // Tracks do not count: the grid does not show them.
        if (!section.playlists.isEmpty() || !section.albums.isEmpty() || !section.artists.isEmpty())
            view = new CardGrid(app, sourceId, section, parent);
    }
    // The sections take the page's width.
    if (view) view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return view;
}

}  // namespace home_sections

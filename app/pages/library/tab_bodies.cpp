/*
 * Makes a new widget for a tab's name, handing it the app state and the parent.
 */
#include "pages/library/tab_bodies.h"

#include "pages/library/albums_body.h"
#include "pages/library/artists_body.h"
#include "pages/library/playlists_body.h"
#include "pages/library/songs_body.h"

namespace library {

QWidget* makeTabBody(AppState& app, const QString& tab, QWidget* parent)
{
    if (tab == QLatin1String("songs")) return new SongsBody(app, parent);
    if (tab == QLatin1String("playlists")) return new PlaylistsBody(app, parent);
    if (tab == QLatin1String("artists")) return new ArtistsBody(app, parent);
    // Reached by "albums" and by names the tests above do not match.
    return new AlbumsBody(app, parent);
}

}  // namespace library

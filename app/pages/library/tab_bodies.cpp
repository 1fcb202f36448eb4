#include "pages/library/tab_bodies.h"

#include "pages/library/artists_body.h"
#include "pages/library/playlists_body.h"
#include "pages/placeholder_page.h"

namespace library {

namespace {

QWidget* standIn(const QString& body, QWidget* parent) { return new PlaceholderPage(body, {}, false, parent); }

}  // namespace

QWidget* makeTabBody(AppState& app, const QString& tab, QWidget* parent)
{
    Q_UNUSED(app);
    if (tab == QLatin1String("songs")) return standIn(QStringLiteral("_SongsBody"), parent);
    if (tab == QLatin1String("playlists")) return new PlaylistsBody(app, parent);
    if (tab == QLatin1String("artists")) return new ArtistsBody(app, parent);
    return standIn(QStringLiteral("_AlbumsBody"), parent);
}

}  // namespace library

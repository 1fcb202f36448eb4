#include "pages/library/tab_bodies.h"

#include "pages/placeholder_page.h"

namespace library {

namespace {

QWidget* standIn(const QString& body, QWidget* parent) { return new PlaceholderPage(body, {}, false, parent); }

}  // namespace

QWidget* makeTabBody(AppState& app, const QString& tab, QWidget* parent)
{
    Q_UNUSED(app);
    if (tab == QLatin1String("songs")) return standIn(QStringLiteral("_SongsBody"), parent);
    if (tab == QLatin1String("playlists")) return standIn(QStringLiteral("_PlaylistsBody"), parent);
    if (tab == QLatin1String("artists")) return standIn(QStringLiteral("_ArtistsBody"), parent);
    return standIn(QStringLiteral("_AlbumsBody"), parent);
}

}  // namespace library

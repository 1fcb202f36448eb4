/*
 * Turns one section of a source into a flat, top-to-bottom list of widgets. Tracks become a
 * TrackList, while albums, playlists and artists share one wrap of cards whose taps open a remote
 * route. The widgets in the list are made without a parent, so placing and owning them is up to
 * the caller.
 */
#include "pages/source/section_views.h"

#include <QStringList>
#include <QWidget>

#include "l10n/l10n.h"
#include "pages/common/source_helpers.h"
#include "pages/source/card_wrap.h"
#include "pages/source/section_heading.h"
#include "pages/source/track_list.h"
#include "state/app_state.h"
#include "state/routes.h"

namespace remote {

namespace {

constexpr int sectionTracksGap = 20;

QWidget* sectionGap(int height)
{
    auto* box = new QWidget;
    box->setFixedHeight(height);
    return box;
}

}  // namespace

QList<QWidget*> _section(AppState& app, const QString& sourceId, const Section& section)
{
    QList<QWidget*> views;
    if (!section.title.isEmpty()) views << new SectionHeading(section.title);
    if (!section.tracks.isEmpty()) views << new TrackList(app, _tracks(section.tracks, sourceId), section.title);
    // Stops before the gap and the wrap when there are no cards; a section with only a title
    // yields just its heading.
    if (section.albums.isEmpty() && section.playlists.isEmpty() && section.artists.isEmpty()) return views;
    if (!section.tracks.isEmpty()) views << sectionGap(sectionTracksGap);
    AppState* state = &app;
    // The tap outlives this call, so it holds the finished route text and a pointer to the state,
    // which must outlive the cards.
    const auto go = [state, sourceId](Route::Kind kind, const QString& id) {
        const QString route = Route::remote(kind, sourceId, id).text();
        return [state, route] { state->go(route); };
    };
    QList<Card*> cards;
    for (const Album& a : section.albums) {
        QStringList names;
        for (const Artist& artist : a.artists) names << artist.name;
        cards << new Card(a.imageUrl, a.name, names.join(QStringLiteral(", ")), go(Route::Kind::remoteAlbum, a.id),
                          false);
    }
    for (const Playlist& p : section.playlists) {
        // The owner wins over the track count; with no owner and a count of 0 the subtitle stays
        // empty and the card leaves that line out.
        const QString subtitle =
            !p.owner.isEmpty() ? p.owner : (p.trackCount >= 1 ? l10n::L().countTracks(p.trackCount) : QString());
        cards << new Card(p.imageUrl, p.name, subtitle, go(Route::Kind::remotePlaylist, p.id), false);
    }
    for (const Artist& a : section.artists)
        cards << new Card(a.imageUrl, a.name, QString(), go(Route::Kind::remoteArtist, a.id), true);
    views << new CardWrap(cards);
    return views;
}

}  // namespace remote

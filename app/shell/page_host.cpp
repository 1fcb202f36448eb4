#include "shell/page_host.h"

#include "music/source.h"
#include "pages/album/album_page.h"
#include "pages/coverflow/coverflow_page.h"
#include "pages/library/library_page.h"
#include "pages/placeholder_page.h"
#include "pages/profile/profile_page.h"
#include "pages/remote/remote_album_page.h"
#include "pages/remote/remote_artist_page.h"
#include "pages/remote/remote_playlist_page.h"
#include "pages/search/search_page.h"
#include "pages/settings/settings_page.h"
#include "pages/source/remote_home_page.h"
#include "shell/drag_window.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/state_binding.h"
#include "ui/theme_shell_tokens.h"

namespace {

// The source of the home and discover pages: while the plug-ins load, the
// chosen plug-in is not registered yet and the current source reads "local".
QString pageSource(const AppState& app)
{
    const QString current = app.sourceId();
    if (current != kLocalSourceId || app.pluginsLoaded()) return current;
    return app.savedSourceId();
}

// The albums tab where a library or cover-flow route names none.
QString tabOrAlbums(const QString& tab) { return tab.isEmpty() ? QStringLiteral("albums") : tab; }

}  // namespace

PageHost::PageHost(AppState& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      switcher_(new KeyedWidgetSwitcher(
          {.durationMs = theme::page_host::switchMs,
           .in = motion::Curve::easeOutCubic(),
           .out = motion::Curve::easeInCubic(),
           .transition = motion::switch_transition::fadeSlide(QPointF(theme::page_host::slide, 0))},
          this)),
      binding_(new StateBinding(this, app, StateArea::navigation | StateArea::sources, [this] { refresh(); }))
{
    setObjectName(QStringLiteral("page_host"));
    binding_->refreshNow();
}

Route PageHost::routeOf(const AppState& app, const Route& route)
{
    switch (route.kind()) {
        case Route::Kind::remoteAlbum:
        case Route::Kind::remoteArtist:
        case Route::Kind::remotePlaylist:
        case Route::Kind::album:
        case Route::Kind::settings:
        case Route::Kind::profile: return route;
        case Route::Kind::home:
        case Route::Kind::discover: {
            const bool home = route.kind() == Route::Kind::home;
            if (home ? !app.hasHome() : !app.hasDiscover()) break;
            return (home ? Route::home() : Route::discover()).withSource(pageSource(app));
        }
        case Route::Kind::library: return Route::library(tabOrAlbums(route.tab()));
        case Route::Kind::coverflow: return Route::coverflow(tabOrAlbums(route.tab()));
        case Route::Kind::search: return Route::search().withSource(app.sourceId());
        case Route::Kind::unknown: break;
    }
    return Route::library(QStringLiteral("albums"));
}

QWidget* PageHost::makePage(AppState& app, const Route& route)
{
    // Each page replaces its stand-in here once it is built.
    switch (route.kind()) {
        case Route::Kind::library: return new LibraryPage(app, route);
        case Route::Kind::remoteAlbum: return new RemoteAlbumPage(app, route.sourceId(), route.id());
        case Route::Kind::remoteArtist: {
            auto* page = new RemoteArtistPage(app, route.sourceId(), route.id());
            page->setDragStrip([] { return new DragWindow; });
            return page;
        }
        case Route::Kind::remotePlaylist: return new RemotePlaylistPage(app, route.sourceId(), route.id());
        case Route::Kind::profile: return new ProfilePage(app);
        case Route::Kind::album: return new album::AlbumPage(app, route.id());
        case Route::Kind::coverflow: {
            auto* page = new CoverflowPage(app, route);
            page->setDragStrip(new DragWindow);
            return page;
        }
        case Route::Kind::settings: return new SettingsPage(app);
        case Route::Kind::home:
        case Route::Kind::discover: return new RemoteHomePage(app, route);
        case Route::Kind::search: return new RemoteSearchPage(app, route.sourceId());
        case Route::Kind::unknown: break;
    }
    return new PlaceholderPage(route);
}

QWidget* PageHost::_page(AppState& app, const QString& route)
{
    return makePage(app, routeOf(app, Route::parse(route)));
}

QString PageHost::switchKey(const Route& route, const QString& sourceId)
{
    // The library's tabs share one page; the pages that show the current
    // source are made anew for another source.
    switch (route.kind()) {
        case Route::Kind::library: return Route::library({}).text() + u'#' + sourceId;
        case Route::Kind::coverflow:
        case Route::Kind::home:
        case Route::Kind::discover:
        case Route::Kind::search:
        case Route::Kind::profile: return route.text() + u'#' + sourceId;
        default: return route.text();
    }
}

QWidget* PageHost::currentPage() const { return switcher_->currentWidget(); }

QString PageHost::currentKey() const { return switcher_->currentKey(); }

void PageHost::refresh()
{
    // Going back, the new page comes from the left and the old one leaves to
    // the right; the way is set again whenever it changes, also mid-switch.
    // Setting it repaints the whole page: a refresh that keeps the way (the
    // sources changing with a rescan of the library) leaves it.
    if (const double way = app_.wentBack() ? -1.0 : 1.0; way != way_) {
        way_ = way;
        switcher_->setTransition(motion::switch_transition::fadeSlide(QPointF(way * theme::page_host::slide, 0)));
    }

    const Route shown = Route::parse(app_.path());
    const QString key = switchKey(shown, app_.sourceId());
    const Route route = routeOf(app_, shown);
    const bool sameKey = currentPage() && key == currentKey();
    if (sameKey && route.kind() == route_.kind()) {
        route_ = route;
        if (auto* routed = dynamic_cast<RoutedPage*>(currentPage())) routed->showRoute(route);
        return;
    }
    route_ = route;
    ++pagesMade_;
    // A key that now gives another kind of page replaces it in place.
    switcher_->showWidget(key, makePage(app_, route), !sameKey);
}

void PageHost::resizeEvent(QResizeEvent*) { switcher_->setGeometry(rect()); }

#include "shell/page_host.h"

#include "l10n/l10n.h"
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

PageRoute remote(PageKind kind, QString sourceId, QString itemId)
{
    PageRoute page;
    page.kind = kind;
    page.sourceId = std::move(sourceId);
    page.itemId = std::move(itemId);
    page.tab.clear();
    return page;
}

// The library and cover-flow pages open on the albums tab when the route names none.
PageRoute withTab(PageKind kind, const QString& tab)
{
    PageRoute page;
    page.kind = kind;
    if (!tab.isEmpty()) page.tab = tab;
    return page;
}

PageRoute plain(PageKind kind)
{
    PageRoute page;
    page.kind = kind;
    page.tab.clear();
    return page;
}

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

PageRoute PageHost::routeOf(const AppState& app, const QString& text)
{
    const Route route = Route::parse(text);
    switch (route.kind()) {
        case Route::Kind::remoteAlbum: return remote(PageKind::remoteAlbum, route.sourceId(), route.id());
        case Route::Kind::remoteArtist: return remote(PageKind::remoteArtist, route.sourceId(), route.id());
        case Route::Kind::remotePlaylist: return remote(PageKind::remotePlaylist, route.sourceId(), route.id());
        case Route::Kind::home:
        case Route::Kind::discover: {
            const bool home = route.kind() == Route::Kind::home;
            if (home ? !app.hasHome() : !app.hasDiscover()) return PageRoute::libraryAlbums();
            PageRoute page = plain(PageKind::remoteHome);
            page.sourceId = pageSource(app);
            page.home = home;
            page.discover = !home;
            if (page.discover) page.title = l10n::L().navDiscover();
            return page;
        }
        case Route::Kind::library: return withTab(PageKind::library, route.tab());
        case Route::Kind::coverflow: return withTab(PageKind::coverflow, route.tab());
        case Route::Kind::album: {
            PageRoute page = plain(PageKind::album);
            page.albumKey = route.id();
            return page;
        }
        case Route::Kind::settings: return plain(PageKind::settings);
        case Route::Kind::profile: return plain(PageKind::profile);
        case Route::Kind::search: {
            PageRoute page = plain(PageKind::remoteSearch);
            page.sourceId = app.sourceId();
            return page;
        }
        case Route::Kind::unknown: break;
    }
    return PageRoute::libraryAlbums();
}

QWidget* PageHost::makePage(AppState& app, const PageRoute& route)
{
    // Each page replaces its stand-in here once it is built.
    switch (route.kind) {
        case PageKind::library: return new LibraryPage(app, route);
        case PageKind::remoteAlbum: return new RemoteAlbumPage(app, route.sourceId, route.itemId);
        case PageKind::remoteArtist: {
            auto* page = new RemoteArtistPage(app, route.sourceId, route.itemId);
            page->setDragStrip([] { return new DragWindow; });
            return page;
        }
        case PageKind::remotePlaylist: return new RemotePlaylistPage(app, route.sourceId, route.itemId);
        case PageKind::profile: return new ProfilePage(app);
        case PageKind::album: return new album::AlbumPage(app, route.albumKey);
        case PageKind::coverflow: {
            auto* page = new CoverflowPage(app, route);
            page->setDragStrip(new DragWindow);
            return page;
        }
        case PageKind::settings: return new SettingsPage(app);
        case PageKind::remoteHome: return new RemoteHomePage(app, route);
        case PageKind::remoteSearch: return new RemoteSearchPage(app, route.sourceId);
    }
    return new PlaceholderPage(route);
}

QWidget* PageHost::_page(AppState& app, const QString& route) { return makePage(app, routeOf(app, route)); }

QString PageHost::switchKey(const QString& route, const QString& sourceId)
{
    // The library's tabs share one page; the pages that show the current
    // source are made anew for another source.
    switch (Route::parse(route).kind()) {
        case Route::Kind::library: return Route::library({}).text() + u'#' + sourceId;
        case Route::Kind::coverflow:
        case Route::Kind::home:
        case Route::Kind::discover:
        case Route::Kind::search:
        case Route::Kind::profile: return route + u'#' + sourceId;
        default: return route;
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

    const QString path = app_.path();
    const QString key = switchKey(path, app_.sourceId());
    const PageRoute route = routeOf(app_, path);
    const bool sameKey = currentPage() && key == currentKey();
    if (sameKey && route.kind == route_.kind) {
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

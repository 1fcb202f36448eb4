#include "shell/page_host.h"

#include <QRegularExpression>
#include <optional>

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

PageRoute withTab(PageKind kind, const QStringList& parts)
{
    PageRoute page;
    page.kind = kind;
    if (parts.size() >= 3) page.tab = parts[2];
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

PageRoute PageHost::routeOf(const AppState& app, const QString& route)
{
    const QStringList parts = route.split(QLatin1Char('/'));
    const QString kind = parts.size() >= 2 ? parts[1] : QString();

    if (parts.size() >= 4 && parts[2].startsWith(QLatin1Char('@'))) {
        const PageKind remoteKind = kind == QLatin1String("album")      ? PageKind::remoteAlbum
                                    : kind == QLatin1String("artist")   ? PageKind::remoteArtist
                                    : kind == QLatin1String("playlist") ? PageKind::remotePlaylist
                                                                        : PageKind::library;
        if (remoteKind != PageKind::library) {
            // An id that is not valid percent-encoding shows the library.
            const std::optional<QString> id = routes::decodeComponent(parts[3]);
            if (!id) return PageRoute::libraryAlbums();
            return remote(remoteKind, parts[2].mid(1), *id);
        }
    }
    if (kind == QLatin1String("home") && !app._hasTab(QStringLiteral("home"))) return PageRoute::libraryAlbums();
    if (kind == QLatin1String("discover") && !app._hasTab(QStringLiteral("browse"))) return PageRoute::libraryAlbums();
    if (kind == QLatin1String("home") || kind == QLatin1String("discover")) {
        PageRoute page = plain(PageKind::remoteHome);
        page.sourceId = pageSource(app);
        page.home = kind == QLatin1String("home");
        page.discover = !page.home;
        if (page.discover) page.title = l10n::L().navDiscover();
        return page;
    }
    if (kind == QLatin1String("library")) return withTab(PageKind::library, parts);
    if (kind == QLatin1String("coverflow")) return withTab(PageKind::coverflow, parts);
    if (kind == QLatin1String("album") && parts.size() >= 3) {
        const std::optional<QString> key = routes::decodeComponent(parts[2]);
        if (!key) return PageRoute::libraryAlbums();
        PageRoute page = plain(PageKind::album);
        page.albumKey = *key;
        return page;
    }
    if (kind == QLatin1String("settings")) return plain(PageKind::settings);
    if (kind == QLatin1String("profile")) return plain(PageKind::profile);
    if (kind == QLatin1String("search")) {
        PageRoute page = plain(PageKind::remoteSearch);
        page.sourceId = app.sourceId();
        return page;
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
    static const QRegularExpression perSource(
        QStringLiteral("^/(library|coverflow|home|discover|search|profile)(/|$)"));
    QString key = route.startsWith(QLatin1String("/library")) ? QStringLiteral("/library") : route;
    if (perSource.match(route).hasMatch()) key += QLatin1Char('#') + sourceId;
    return key;
}

QWidget* PageHost::currentPage() const { return switcher_->currentWidget(); }

QString PageHost::currentKey() const { return switcher_->currentKey(); }

void PageHost::refresh()
{
    // Going back, the new page comes from the left and the old one leaves to
    // the right; the way is set again on every change, also mid-switch.
    const double way = app_.wentBack() ? -1.0 : 1.0;
    switcher_->setTransition(motion::switch_transition::fadeSlide(QPointF(way * theme::page_host::slide, 0)));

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

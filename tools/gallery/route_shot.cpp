// The gallery's route mode: the whole shell over the view fixture's state,
// on a chosen route, with a few fixture tracks queued (paused) so the mini
// player shows. Pages that are not built yet show their stand-in. A route
// followed by "#now-playing=<tab>" (lyrics, comments, queue or similar)
// opens the now-playing view on that tab over it; "/settings#<tab>" opens
// that tab of the settings page ("/settings#plugins=official" with the
// Plugins tab on its official side). MELVANTO_GALLERY_LANG picks the language.
// "#library=empty" and "#library=scanning" show the local source without a
// library: the first-run view, or a folder scan under way.
// "/search#search=<query>" opens the search page with that query searched,
// "/search#songs=<query>" on its Songs tab.
// The MCP tab shows its server listening on a free port with a token.
#include <QPainter>
#include <QTimer>
#include <memory>

#include "core/async.h"
#include "gallery.h"
#include "mcp/mcp_server.h"
#include "pages/search/search_memory.h"
#include "pages/settings/plugins_tab.h"
#include "pages/settings/settings_page.h"
#include "pages/settings/settings_tab.h"
#include "shell/shell.h"
#include "support/app_state_test_access.h"
#include "support/fixture_texts.h"
#include "support/mcp_fixture.h"
#include "support/view_fixture.h"
#include "ui/image_service.h"
#include "ui/theme.h"

namespace gallery {

namespace {

constexpr int kRouteSettleMs = 1800;
constexpr int kOfficialAfterMs = 200;

class RoutePage : public QWidget {
public:
    explicit RoutePage(const QString& routeAndView)
    {
        const QString route = routeAndView.section(u'#', 0, 0);
        const QString view = routeAndView.section(u'#', 1);
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        AppStateOptions options;
        options.makeMcp = McpServer::factory();
        app_ = std::make_unique<FixtureApp>(std::move(options));
        FixtureApp& f = *app_;
        f->playList(
            f.fixture.entries({view_fixture::kLrcTrack, view_fixture::kWordTimedTrack, view_fixture::kSameStampTrack}));
        f->pause();
        // The albums tab stands on an album in the middle of the fixture's
        // library, so that both ends of the shelf show.
        f->update([](SessionFields& session) { session.focusedAlbum = QStringLiteral("@fixture/al-low-tide"); });
        f->setLang(language());
        // The pages remember their tab and query for the run: each route of a
        // run that shows several starts from the same place.
        settings::rememberTab(0);
        search::_query().clear();
        search::setRememberedTab(0);
        // "/settings#<tab>" opens that tab of the settings page.
        if (route == QLatin1String("/settings") && !view.isEmpty()) {
            for (int tab = 0; tab < SettingsPage::kTabs; ++tab)
                if (SettingsPage::contentKey(tab) == view.section(u'=', 0, 0)) settings::rememberTab(tab);
        }
        if (view == kLibraryEmpty || view == kLibraryScanning) {
            // The local source of a fresh home has no library; a scan is shown
            // as running without one being started.
            f->setSource(QStringLiteral("local"));
            AppStateTestAccess(*f).scanning = view == kLibraryScanning;
        }
        if (view.startsWith(kSearch)) search::_query() = view.mid(kSearch.size());
        if (view.startsWith(kSearchSongs)) {
            search::_query() = view.mid(kSearchSongs.size());
            search::setRememberedTab(1);
        }
        if (route == QLatin1String("/settings") && view == QLatin1String("mcp")) {
            const McpConfig mcp =
                f->mcpConfig().copyWith({.enabled = true, .port = freeLoopbackPort(), .requireAuth = true});
            async::start(f->updateMcpConfig(mcp), QStringLiteral("gallery: "));
        }
        if (!route.isEmpty() && route != f->path()) f->go(route);
        shell_ = new Shell(*f, this);
        // "/settings#plugins=official" shows the tab's official side, once the
        // page host has made the page.
        if (route == QLatin1String("/settings") && view == QLatin1String("plugins=official")) {
            QTimer::singleShot(kOfficialAfterMs, this, [this] {
                if (auto* tab = shell_->findChild<settings::PluginsTab*>()) tab->_setOfficial(true);
            });
        }
        if (view.startsWith(kNowPlaying)) {
            const QString tab = view.mid(kNowPlaying.size());
            for (NpTab t : {NpTab::lyrics, NpTab::comments, NpTab::queue, NpTab::similar})
                if (npTabName(t) == tab) f->openNowPlaying(t);
        }
        // Pages load their data once shown, the library's shelf rises in over
        // most of a second after its albums arrive, and the now-playing view's
        // slide up, cover tone and pane loads settle.
        gallery::delayShot(this, kRouteSettleMs);
    }

    ~RoutePage() override
    {
        delete shell_;
        app_.reset();
    }

protected:
    void resizeEvent(QResizeEvent*) override { shell_->setGeometry(rect()); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(theme::P.bg)); }

private:
    static inline const QString kNowPlaying = QStringLiteral("now-playing=");
    static inline const QString kLibraryEmpty = QStringLiteral("library=empty");
    static inline const QString kLibraryScanning = QStringLiteral("library=scanning");
    static inline const QString kSearch = QStringLiteral("search=");
    static inline const QString kSearchSongs = QStringLiteral("songs=");

    std::unique_ptr<FixtureApp> app_;
    Shell* shell_;
};

}  // namespace

QWidget* makeRoutePage(const QString& route) { return new RoutePage(route); }

}  // namespace gallery

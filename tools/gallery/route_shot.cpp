// The gallery's route mode: the whole shell over the view fixture's state,
// on a chosen route, with a few fixture tracks queued (paused) so the mini
// player shows. Pages that are not built yet show their stand-in. A route
// followed by "#now-playing=<tab>" (lyrics, comments, queue or similar)
// opens the now-playing view on that tab over it; "/settings#<tab>" opens
// that tab of the settings page. MELVANTO_GALLERY_LANG picks the language.
#include <QPainter>
#include <memory>

#include "gallery.h"
#include "pages/settings/settings_page.h"
#include "pages/settings/settings_tab.h"
#include "shell/shell.h"
#include "support/fixture_texts.h"
#include "support/view_fixture.h"
#include "ui/image_service.h"
#include "ui/theme.h"

namespace gallery {

namespace {

constexpr int kSettleMs = 1800;

class RoutePage : public QWidget {
public:
    explicit RoutePage(const QString& routeAndView)
    {
        const QString route = routeAndView.section(u'#', 0, 0);
        const QString view = routeAndView.section(u'#', 1);
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        app_ = std::make_unique<FixtureApp>();
        FixtureApp& f = *app_;
        f->playList(
            f.fixture.entries({view_fixture::kLrcTrack, view_fixture::kWordTimedTrack, view_fixture::kSameStampTrack}));
        f->pause();
        // The albums tab stands on an album in the middle of the fixture's
        // library, so that both ends of the shelf show.
        f->update([](SessionFields& session) { session.focusedAlbum = QStringLiteral("@fixture/al-low-tide"); });
        f->setLang(language());
        // "/settings#<tab>" opens that tab of the settings page.
        if (route == QLatin1String("/settings") && !view.isEmpty()) {
            for (int tab = 0; tab < SettingsPage::kTabs; ++tab)
                if (SettingsPage::contentKey(tab) == view) settings::rememberTab(tab);
        }
        if (!route.isEmpty() && route != f->path()) f->go(route);
        shell_ = new Shell(*f, this);
        if (view.startsWith(kNowPlaying)) {
            const QString tab = view.mid(kNowPlaying.size());
            for (NpTab t : {NpTab::lyrics, NpTab::comments, NpTab::queue, NpTab::similar})
                if (npTabName(t) == tab) f->openNowPlaying(t);
        }
        // Pages load their data once shown, the library's shelf rises in over
        // most of a second after its albums arrive, and the now-playing view's
        // slide up, cover tone and pane loads settle.
        gallery::delayShot(this, kSettleMs);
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

    std::unique_ptr<FixtureApp> app_;
    Shell* shell_;
};

}  // namespace

QWidget* makeRoutePage(const QString& route) { return new RoutePage(route); }

}  // namespace gallery

// The gallery's route mode: the whole shell over the view fixture's state,
// on a chosen route, with a few fixture tracks queued (paused) so the mini
// player shows. Pages that are not built yet show their stand-in.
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

class RoutePage : public QWidget {
public:
    explicit RoutePage(const QString& route)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        app_ = std::make_unique<FixtureApp>();
        FixtureApp& f = *app_;
        f->playList(
            f.fixture.entries({view_fixture::kLrcTrack, view_fixture::kWordTimedTrack, view_fixture::kSameStampTrack}));
        f->pause();
        f->setLang(language());
        const QString path = route.section(u'#', 0, 0);
        if (path == QLatin1String("/settings") && route.contains(u'#')) {
            const QString key = route.section(u'#', 1);
            for (int tab = 0; tab < SettingsPage::kTabs; ++tab)
                if (SettingsPage::contentKey(tab) == key) settings::rememberTab(tab);
        }
        if (!path.isEmpty() && path != f->path()) f->go(path);
        shell_ = new Shell(*f, this);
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
    std::unique_ptr<FixtureApp> app_;
    Shell* shell_;
};

}  // namespace

QWidget* makeRoutePage(const QString& route) { return new RoutePage(route); }

}  // namespace gallery

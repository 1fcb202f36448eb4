// The gallery's route mode: the whole shell over the view fixture's state,
// on a chosen route, with a few fixture tracks queued (paused) so the mini
// player shows. Pages that are not built yet show their stand-in.
#include <QPainter>
#include <memory>

#include "gallery.h"
#include "shell/shell.h"
#include "support/fixture_texts.h"
#include "support/view_fixture.h"
#include "ui/image_service.h"
#include "ui/theme.h"

namespace gallery {

namespace {

constexpr int kLibraryEntranceMs = 1800;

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
        if (!route.isEmpty() && route != f->path()) f->go(route);
        shell_ = new Shell(*f, this);
        // The library's snapshot loads first; then its cards and bubbles rise in one after another.
        if (route.startsWith(QLatin1String("/library/playlists")) ||
            route.startsWith(QLatin1String("/library/artists")))
            delayShot(this, kLibraryEntranceMs);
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

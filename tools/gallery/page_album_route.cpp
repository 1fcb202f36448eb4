// The route of a source's album ("/album/@fixture/al-harbour") in the whole
// shell over the view fixture's state: the route loads the album from the
// fixture source, stores it and shows the album page of the stored album.
// album-route-missing: the route of a source that is not registered: the
// back button and the notice that its plug-in is not loaded.
#include <QPainter>
#include <memory>

#include "gallery.h"
#include "shell/shell.h"
#include "state/routes.h"
#include "support/view_fixture.h"
#include "ui/image_service.h"
#include "ui/theme.h"

namespace {

// The album loads, its cover and tone arrive and the rows rise in.
constexpr int kAlbumRouteSettleMs = 2500;

class AlbumRouteShotPage : public QWidget {
public:
    explicit AlbumRouteShotPage(const QString& sourceId)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        app_ = std::make_unique<FixtureApp>();
        FixtureApp& f = *app_;
        f->setLang(gallery::language());
        f->go(Route::remote(Route::Kind::remoteAlbum, sourceId, QStringLiteral("al-harbour")).text());
        shell_ = new Shell(*f, this);
        gallery::delayShot(this, kAlbumRouteSettleMs);
    }

    ~AlbumRouteShotPage() override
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

[[maybe_unused]] const bool albumRoutePagesRegistered = [] {
    gallery::addPage(QStringLiteral("album-route"),
                     QStringLiteral("the route of a source's album: the album loaded from the source and shown "
                                    "on the album page"),
                     [] { return new AlbumRouteShotPage(ViewFixture::kSourceId); });
    gallery::addPage(QStringLiteral("album-route-missing"),
                     QStringLiteral("the route of an album of a source that is not loaded: back button and notice"),
                     [] { return new AlbumRouteShotPage(QStringLiteral("harbour")); });
    return true;
}();

}  // namespace

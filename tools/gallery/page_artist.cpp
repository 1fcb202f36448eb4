// The artist page in the whole shell over the view fixture's state, on the
// fixture source's artist route of "Mira Holm": the header with its actions,
// the latest release beside the top tracks (the second one current and
// paused), the discography tabs and the similar artists.
//
// artist-source: the page at its top.
// artist-compact: the page scrolled down, with the compact bar over it.
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <memory>

#include "gallery.h"
#include "pages/artist/artist_page.h"
#include "shell/shell.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "support/task_wait.h"
#include "support/view_fixture.h"
#include "ui/image_service.h"
#include "ui/theme.h"

namespace {

// The artist record, the covers and the palette of the latest release settle first.
constexpr int kArtistSettleMs = 2500;
constexpr int kArtistScrollAfterMs = 1200;
constexpr int kArtistScrolledTo = 420;

class ArtistShotPage : public QWidget {
public:
    explicit ArtistShotPage(bool compact)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        app_ = std::make_unique<FixtureApp>();
        FixtureApp& f = *app_;
        f->setLang(gallery::language());
        const ::ArtistPage record = waitTask(f.fixture.source->artist(QStringLiteral("ar-mira")));
        QList<data::Track> top;
        for (const Track& track : record.tracks) top << data::Track::of(track);
        if (top.size() > 1) {
            f->playList(top, QString(), QString(), std::nullopt, 1);
            f->pause();
        }
        f->go(Route::remote(Route::Kind::remoteArtist, f.fixture.sourceId(), QStringLiteral("ar-mira")).text());
        shell_ = new Shell(*f, this);
        if (compact) QTimer::singleShot(kArtistScrollAfterMs, this, [this] { scrollDown(); });
        gallery::delayShot(this, kArtistSettleMs);
    }

    ~ArtistShotPage() override
    {
        delete shell_;
        app_.reset();
    }

protected:
    void resizeEvent(QResizeEvent*) override { shell_->setGeometry(rect()); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(theme::P.bg)); }

    void scrollDown()
    {
        auto* page = shell_->findChild<artist::ArtistPage*>();
        if (page) page->scrollArea()->verticalScrollBar()->setValue(kArtistScrolledTo);
    }

private:
    std::unique_ptr<FixtureApp> app_;
    Shell* shell_;
};

[[maybe_unused]] const bool artistPagesRegistered = [] {
    gallery::addPage(QStringLiteral("artist-source"),
                     QStringLiteral("the artist page of a source's artist: picture, name and actions, the latest "
                                    "release beside the top tracks, the discography tabs, the similar artists"),
                     [] { return new ArtistShotPage(false); });
    gallery::addPage(QStringLiteral("artist-compact"),
                     QStringLiteral("the artist page scrolled down under its compact bar: the small picture, the "
                                    "name and the actions over the page"),
                     [] { return new ArtistShotPage(true); });
    return true;
}();

}  // namespace

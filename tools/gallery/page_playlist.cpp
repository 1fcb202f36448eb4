// The playlist page in the whole shell over the view fixture's state, on the
// source's playlist route.
//
// playlist-source: the fixture's own "Everyday Mix" with its description,
// its third track current (paused) so its row shows the current look, a
// liked track's heart, and the pointer resting on the fifth row.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <memory>

#include "gallery.h"
#include "pages/playlist/playlist_page.h"
#include "pages/playlist/playlist_rows.h"
#include "pages/remote/remote_playlist_page.h"
#include "shell/shell.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "support/view_fixture.h"
#include "ui/image_service.h"
#include "ui/painted_list.h"
#include "ui/theme.h"

namespace {

// The playlist's load, the cover pictures and palette, and the rows'
// entrance settle first.
constexpr int kPlaylistSettleMs = 2500;
constexpr int kPlaylistHoverAfterMs = 1200;
constexpr int kPlaylistHoveredRow = 4;
const QString kPlaylistShown = QStringLiteral("pl-daily-mix");

class PlaylistShotPage : public QWidget {
public:
    PlaylistShotPage()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        app_ = std::make_unique<FixtureApp>();
        FixtureApp& f = *app_;
        f->setLang(gallery::language());
        const Playlist record = f.fixture.playlist(kPlaylistShown);
        const playlist::PlaylistData data =
            RemotePlaylistPage::_playlistData(f.fixture.sourceId(), kPlaylistShown, record);
        // The third track current and paused, the second liked.
        if (const std::optional<playlist::PlayPlan> plan = playlist::playPlan(data, data.rows.value(2).track)) {
            f->playList(plan->tracks, data.origin, data.name, std::nullopt, plan->start);
            f->pause();
        }
        if (data.rows.size() > 1) f->toggleLike(data.rows[1].track);
        f->go(Route::remote(Route::Kind::remotePlaylist, f.fixture.sourceId(), kPlaylistShown).text());
        shell_ = new Shell(*f, this);
        QTimer::singleShot(kPlaylistHoverAfterMs, this, [this] { hoverRow(); });
        gallery::delayShot(this, kPlaylistSettleMs);
    }

    ~PlaylistShotPage() override
    {
        delete shell_;
        app_.reset();
    }

protected:
    void resizeEvent(QResizeEvent*) override { shell_->setGeometry(rect()); }

    // Rests the pointer on a row's title.
    void hoverRow()
    {
        auto* page = shell_->findChild<playlist::PlaylistPage*>();
        if (!page) return;
        QWidget* viewport = page->list()->viewport();
        const QRectF row = page->list()->rowRect(kPlaylistHoveredRow);
        const QPoint at(int(row.left() + 130), int(row.top() + 16));
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(theme::P.bg)); }

private:
    std::unique_ptr<FixtureApp> app_;
    Shell* shell_;
};

[[maybe_unused]] const bool playlistPagesRegistered = [] {
    gallery::addPage(QStringLiteral("playlist-source"),
                     QStringLiteral("the playlist page of a source's own playlist: the tinted panel with cover, "
                                    "title, owner, description and buttons; the filter box, sort tabs, column "
                                    "header and track rows with the current one, a liked heart and a hovered row"),
                     [] { return new PlaylistShotPage; });
    return true;
}();

}  // namespace

// The album page in the whole shell over the view fixture's state, with the
// album's second track current (paused), so its row shows the current look
// and the mini player shows.
//
// album-local: the local album "Harbour Lights (Home Demos)", scanned from
// the generated files of the local fixture music, on its "/album/<key>" route.
// album-source: the fixture source's album "Harbour Lights", stored as the
// source's album route stores it, on the route of its stored key, with the
// pointer resting on its fifth row.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "core/async.h"
#include "gallery.h"
#include "pages/album/album_page.h"
#include "shell/shell.h"
#include "state/routes.h"
#include "support/fixture_local_music.h"
#include "support/task_wait.h"
#include "support/view_fixture.h"
#include "ui/image_service.h"
#include "ui/painted_list.h"
#include "ui/theme.h"

namespace {

// The scan, the cover pictures and tone, and the rows' entrance settle first.
constexpr int kAlbumSettleMs = 2500;
// The local album's shot waits for its scan at most this long (a busy
// machine, or the sanitizer build, reads the files slowly), then settles.
constexpr int kAlbumScanHoldMs = 60000;
// The pointer comes to rest once the rows have risen in.
constexpr int kAlbumHoverAfterMs = 1200;
constexpr int kAlbumHoveredRow = 4;
const QString kLocalAlbumName = QStringLiteral("Harbour Lights (Home Demos)");

// Opens the album on its route with its second track current and paused.
void openAlbum(AppState& app, const QString& key)
{
    app.playAlbum(key, std::nullopt, 1);
    app.pause();
    app.go(Route::album(key).text());
}

QCoro::Task<void> scanAndOpen(QPointer<AppState> app, QString folder, QPointer<QWidget> page)
{
    if (!app) co_return;
    QCoro::Task<void> scan = app->addMusicFolder(folder);
    co_await std::move(scan);
    if (!app) co_return;
    for (const data::Album& album : app->localAlbums())
        if (album.name == kLocalAlbumName) openAlbum(*app, album.id);
    if (page) gallery::delayShot(page, kAlbumSettleMs);
}

class AlbumShotPage : public QWidget {
public:
    explicit AlbumShotPage(bool local)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        ImageService::instance().setLoader({});
        app_ = std::make_unique<FixtureApp>();
        FixtureApp& f = *app_;
        f->setLang(gallery::language());
        if (local) {
            const QString folder = f.home.path() + QStringLiteral("/Music library");
            view_fixture::writeLocalMusic(folder);
            // Held until the scan has opened the album.
            gallery::delayShot(this, kAlbumScanHoldMs);
            async::start(scanAndOpen(QPointer<AppState>(&*f), folder, QPointer<QWidget>(this)),
                         QStringLiteral("gallery: "));
        } else {
            const ::AlbumPage record = waitTask(f.fixture.source->album(QStringLiteral("al-harbour")));
            openAlbum(*f, f->putAlbum(f.fixture.sourceId(), record));
        }
        shell_ = new Shell(*f, this);
        if (!local) QTimer::singleShot(kAlbumHoverAfterMs, this, [this] { hoverRow(); });
        if (!local) gallery::delayShot(this, kAlbumSettleMs);
    }

    ~AlbumShotPage() override
    {
        delete shell_;
        app_.reset();
    }

protected:
    void resizeEvent(QResizeEvent*) override { shell_->setGeometry(rect()); }

    // Rests the pointer on a row's title.
    void hoverRow()
    {
        auto* page = shell_->findChild<album::AlbumPage*>();
        if (!page) return;
        QWidget* viewport = page->list()->viewport();
        const QRectF row = page->list()->rowRect(kAlbumHoveredRow);
        const QPoint at(int(row.left() + 80), int(row.top() + row.height() / 2));
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(theme::P.bg)); }

private:
    std::unique_ptr<FixtureApp> app_;
    Shell* shell_;
};

[[maybe_unused]] const bool albumPagesRegistered = [] {
    gallery::addPage(QStringLiteral("album-local"),
                     QStringLiteral("the album page of a local album scanned from files: cover, kind and year, "
                                    "title, artist line, actions, the track rows with the current one, the footer"),
                     [] { return new AlbumShotPage(true); });
    gallery::addPage(QStringLiteral("album-source"),
                     QStringLiteral("the album page of a source's album over its cover's wash: liked hearts, the "
                                    "current row, a hovered row, the release date and copyright below the rows"),
                     [] { return new AlbumShotPage(false); });
    return true;
}();

}  // namespace

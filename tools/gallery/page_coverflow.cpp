// The cover flow over the view fixture's library in a 1280 x 900 window: the
// albums tab resting on an album in the middle of the row (the queue was
// started from it, paused), and the artists tab with the pointer on the
// front artist, whose play button shows.
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <memory>

#include "gallery.h"
#include "pages/coverflow/cover_stage.h"
#include "pages/coverflow/coverflow_page.h"
#include "support/view_fixture.h"

namespace {

// The library loads, the stage is placed and the covers and their tone arrive.
constexpr int kCoverflowSettleMs = 1800;
constexpr int kHoverAfterMs = 1000;

class CoverflowGalleryPage : public QWidget {
public:
    explicit CoverflowGalleryPage(const QString& tab)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        app_ = std::make_unique<FixtureApp>();
        FixtureApp& f = *app_;
        const QString album = QStringLiteral("al-low-tide");
        f->playList(f.fixture.entries(f.fixture.catalogue().albumTracks.value(album)),
                    QStringLiteral("album:@fixture/") + album, QStringLiteral("Low Tide Letters"));
        f->pause();
        f->go(QStringLiteral("/coverflow/") + tab);
        page_ = new CoverflowPage(*f, Route::coverflow(tab), this);
        if (tab == QLatin1String("artists")) {
            // The pointer comes to rest on the front cover once the stage stands.
            QTimer::singleShot(kHoverAfterMs, this, [this] {
                coverflow::CoverStage* stage = page_->stage();
                const QPoint at(stage->width() / 2, int(stage->metrics().lift + stage->metrics().side * 0.3));
                QMouseEvent move(QEvent::MouseMove, at, stage->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(stage, &move);
            });
        }
        gallery::delayShot(this, kCoverflowSettleMs);
    }

    ~CoverflowGalleryPage() override
    {
        delete page_;
        app_.reset();
    }

protected:
    void resizeEvent(QResizeEvent*) override { page_->setGeometry(rect()); }
    void paintEvent(QPaintEvent*) override {}

private:
    std::unique_ptr<FixtureApp> app_;
    CoverflowPage* page_;
};

[[maybe_unused]] const bool coverflowRegistered = [] {
    gallery::addPage(QStringLiteral("coverflow"),
                     QStringLiteral("the cover flow on its albums tab: covers in perspective with their mirrors, "
                                    "the tab pills, the caption and the cover's tone"),
                     [] { return new CoverflowGalleryPage(QStringLiteral("albums")); });
    gallery::addPage(QStringLiteral("coverflow-artists"),
                     QStringLiteral("the cover flow on its artists tab: round covers, the front one hovered with "
                                    "its play button"),
                     [] { return new CoverflowGalleryPage(QStringLiteral("artists")); });
    return true;
}();

}  // namespace

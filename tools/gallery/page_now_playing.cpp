// The now-playing view, one page per tab, over the view fixture's state in
// a 1280 x 900 window: the LRC lyric with its translation playing (paused
// in an engine that stays where the page puts it) with two tracks after it,
// on the Now Playing, Comments, Queue and Similar tabs, and a track whose
// lyrics have no lines, which shows its names large.
#include <QPainter>
#include <memory>

#include "gallery.h"
#include "pages/now_playing/now_playing_page.h"
#include "support/app_state_test_access.h"
#include "support/engine_double.h"
#include "support/fixture_texts.h"
#include "support/view_fixture.h"

namespace {

// The cover's tone and the loads of the comments and similar tracks settle first.
constexpr int kNowPlayingSettleMs = 1500;

class NowPlayingGalleryPage : public QWidget {
public:
    NowPlayingGalleryPage(NpTab tab, bool withoutLines)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        AppStateOptions options;
        options.makeEngine = slot_.factory();
        options.streamDelay = std::chrono::milliseconds(0);
        app_ = std::make_unique<FixtureApp>(std::move(options));
        FixtureApp& f = *app_;
        f->playList(
            f.fixture.entries({view_fixture::kLrcTrack, view_fixture::kWordTimedTrack, view_fixture::kSameStampTrack}),
            QStringLiteral("album:harbour"), QStringLiteral("Harbour Lights"));
        f->setPosition(6.7);
        f->setNpTab(tab);
        if (withoutLines) {
            // Whatever the source sends, the track shows as one without lines.
            connect(&*f, &AppState::lyricsChanged, this, [this] {
                AppState& app = **app_;
                if (app.lyricLines().isEmpty() || app.lyricsLoading()) return;
                AppStateTestAccess access(app);
                access.loadedLyrics = {};
                access.lyricsKey = app.track().key();
                app.notifyListeners(StateArea::lyrics);
            });
        }
        page_ = new now_playing::NowPlayingPage(*f, this);
        gallery::delayShot(this, kNowPlayingSettleMs);
    }

    ~NowPlayingGalleryPage() override
    {
        delete page_;
        app_.reset();
    }

protected:
    void resizeEvent(QResizeEvent*) override { page_->setGeometry(rect()); }
    void paintEvent(QPaintEvent*) override {}

private:
    EngineSlot slot_;
    std::unique_ptr<FixtureApp> app_;
    now_playing::NowPlayingPage* page_;
};

[[maybe_unused]] const bool nowPlayingRegistered = [] {
    gallery::addPage(QStringLiteral("now-playing"),
                     QStringLiteral("the now-playing view on its Now Playing tab: the turned cover, the track's "
                                    "origin and names, the lyric pane and the transport bar"),
                     [] { return new NowPlayingGalleryPage(NpTab::lyrics, false); });
    gallery::addPage(QStringLiteral("now-playing-big"),
                     QStringLiteral("the now-playing view of a track without lyric lines: its names large"),
                     [] { return new NowPlayingGalleryPage(NpTab::lyrics, true); });
    gallery::addPage(QStringLiteral("now-playing-comments"), QStringLiteral("the now-playing view on its Comments tab"),
                     [] { return new NowPlayingGalleryPage(NpTab::comments, false); });
    gallery::addPage(QStringLiteral("now-playing-queue"),
                     QStringLiteral("the now-playing view on its Queue tab: the two tracks up next"),
                     [] { return new NowPlayingGalleryPage(NpTab::queue, false); });
    gallery::addPage(QStringLiteral("now-playing-similar"),
                     QStringLiteral("the now-playing view on its Similar tab: the track's similar tracks"),
                     [] { return new NowPlayingGalleryPage(NpTab::similar, false); });
    return true;
}();

}  // namespace

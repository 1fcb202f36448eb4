// The loading placeholders, each with its highlight halfway through a sweep
// (the band's centre in the middle of each highlighted area): the page's own
// animation clock is stepped by hand, so every shot shows the same moment.
//
// skeleton-home: a home page never shown before (modes, shelf, songs).
// skeleton-discover: the discover page's chip bars with tabs and two chip
// rows, then an overflowing two-row shelf, three charts and a titled grid.
// skeleton-album, skeleton-artist, skeleton-playlist: the detail pages.
#include <QTimer>

#include "gallery.h"
#include "home_page_parts.h"
#include "pages/skeletons/home_skeleton.h"
#include "pages/skeletons/page_skeletons.h"
#include "support/view_fixture.h"
#include "ui/motion.h"

namespace {

// Half of the sweep's period.
constexpr int kMidSweepMs = 700;

class SkeletonPage : public gallery::Backdrop {
public:
    explicit SkeletonPage(const std::function<QWidget*(AppState&)>& make)
    {
        motion::setClock(&clock_);
        QWidget* skeleton = make(*app_);
        skeleton->setParent(this);
        skeleton->setGeometry(0, 0, gallery::kWidth, gallery::kHeight);
        gallery::delayShot(this, 300);
    }
    ~SkeletonPage() override
    {
        // The children stop listening before the clock goes.
        qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        motion::setClock(nullptr);
    }

protected:
    void showEvent(QShowEvent*) override
    {
        // The sweeps start when shown; one step then brings them all to the middle.
        if (stepped_) return;
        stepped_ = true;
        QTimer::singleShot(0, this, [this] { clock_.advance(kMidSweepMs); });
    }

private:
    bool stepped_ = false;
    motion::ManualClock clock_;
    FixtureApp app_;
};

using home_skeleton::CategoryBones;
using home_skeleton::HomeSkeleton;

[[maybe_unused]] const bool homeRegistered = gallery::addPage(
    QStringLiteral("skeleton-home"),
    QStringLiteral("the home page loading for the first time: two hero cards and a row of tiles, a shelf, the song "
                   "bars, the highlight halfway across"),
    [] {
        return new SkeletonPage(
            [](AppState& app) { return new HomeSkeleton({}, app.homeLayout(QStringLiteral("gallery"))); });
    });

[[maybe_unused]] const bool discoverRegistered = gallery::addPage(
    QStringLiteral("skeleton-discover"),
    QStringLiteral("the discover page loading: tab pills and two chip rows, an overflowing two-row shelf, three "
                   "charts and a titled grid, the highlight halfway across"),
    [] {
        return new SkeletonPage([](AppState&) {
            return new HomeSkeleton(
                {new CategoryBones(true, 2)},
                {QStringLiteral("shelf:13"), QStringLiteral("charts:3"), QStringLiteral("grid+:8")});
        });
    });

[[maybe_unused]] const bool albumRegistered = gallery::addPage(
    QStringLiteral("skeleton-album"),
    QStringLiteral("the album page loading: cover, title and buttons beside the track rows, both highlights halfway"),
    [] { return new SkeletonPage([](AppState& app) { return new AlbumSkeleton(app); }); });

[[maybe_unused]] const bool artistRegistered = gallery::addPage(
    QStringLiteral("skeleton-artist"),
    QStringLiteral("the artist page loading: picture, name, latest release, top tracks, tabs and a row of cards"),
    [] { return new SkeletonPage([](AppState& app) { return new ArtistSkeleton(app); }); });

[[maybe_unused]] const bool playlistRegistered = gallery::addPage(
    QStringLiteral("skeleton-playlist"),
    QStringLiteral("the playlist page loading: the panel beside the search field, sort labels and rows with covers"),
    [] { return new SkeletonPage([](AppState& app) { return new PlaylistSkeleton(app); }); });

}  // namespace

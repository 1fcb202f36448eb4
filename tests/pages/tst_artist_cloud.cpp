#include <QPixmapCache>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <set>

#include "l10n/l10n.h"
#include "pages/library/artist_cloud.h"
#include "pages/library/artists_body.h"
#include "pages/library/bubble_names.h"
#include "pages/library/bubble_tiles.h"
#include "pages/library/cloud.h"
#include "support/fixture_texts.h"
#include "support/view_fixture.h"
#include "ui/theme.h"

// The artist cloud: its layout places every artist on the spiral clear of
// the others, is kept per list and width, and the view paints only what is
// in sight, marks the current artist and opens an artist's page on a click.

namespace {

using library::Placement;

// `n` artists with falling track counts, the first with `most`; every
// `longEvery`th (when given) with a name that takes two lines under its circle.
FrozenList<LibraryArtist> artistsOf(int n, qint64 most = 120, int longEvery = 0)
{
    QList<LibraryArtist> artists;
    for (int i = 0; i < n; ++i) {
        LibraryArtist a;
        a.id = QStringLiteral("ar%1").arg(i);
        a.name = longEvery > 0 && i % longEvery == 0
                     ? QStringLiteral("The Extraordinarily Long-Named Philharmonic of the North %1").arg(i)
                     : QStringLiteral("Artist %1").arg(i);
        a.route = QStringLiteral("/artist/@fixture/ar%1").arg(i);
        a.count = std::max<qint64>(1, most / (i + 1));
        artists << a;
    }
    return freeze(artists);
}

// The walk as plainly described: every circle walks the spiral from the
// centre and takes the first point inside the width that clears every
// circle placed before it.
QList<Placement> straightWalk(const QList<LibraryArtist>& artists, double width)
{
    QList<Placement> placed;
    if (artists.isEmpty()) return placed;
    const qint64 most = std::max<qint64>(artists.first().count, 1);
    for (int i = 0; i < artists.size(); ++i) {
        const int d = library::cloud::diameterOf(artists[i].count, most);
        const double r = d / 2.0;
        const library::cloud::NameSpace name = library::cloud::nameSpaceOf(artists[i].name, d);
        double theta = 0;
        for (;;) {
            const double rho = 4 * theta;
            const double x = width / 2 + rho * std::cos(theta);
            const double y = 0.6 * rho * std::sin(theta);
            bool ok = r <= x && x <= width - r;
            for (int j = 0; ok && j < placed.size(); ++j) ok = library::cloud::clears(x, y, r, placed[j], name);
            if (ok || rho >= 100000) {
                placed.append({i, QPointF(x, y), d, name});
                break;
            }
            theta += 8 / std::max(rho, 8.0);
        }
    }
    double top = placed.first().centre.y() - placed.first().diameter / 2.0;
    for (const Placement& p : placed) top = std::min(top, p.centre.y() - p.diameter / 2.0);
    for (Placement& p : placed) p.centre.ry() -= top;
    return placed;
}

}  // namespace

class TestArtistCloud : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }
    void init() { library::_clouds::clear(); }

    void diameters_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("most");
        QTest::addColumn<int>("diameter");
        QTest::newRow("the largest") << qint64(4) << qint64(4) << 184;
        QTest::newRow("a quarter of it") << qint64(1) << qint64(4) << 140;
        QTest::newRow("no tracks") << qint64(0) << qint64(4) << 96;
        QTest::newRow("a largest without tracks counts as one") << qint64(0) << qint64(0) << 96;
        QTest::newRow("more than the largest stays at the top") << qint64(9) << qint64(4) << 184;
        QTest::newRow("a half rounds away from zero") << qint64(121) << qint64(30976) << 102;
    }
    void diameters()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, most);
        QFETCH(int, diameter);
        QCOMPARE(library::cloud::diameterOf(count, most), diameter);
    }

    void placesEveryArtistClearOfTheOthers_data()
    {
        QTest::addColumn<int>("artists");
        QTest::addColumn<double>("width");
        QTest::newRow("none") << 0 << 1128.0;
        QTest::newRow("one") << 1 << 1128.0;
        QTest::newRow("seven") << 7 << 1128.0;
        QTest::newRow("500") << 500 << 1128.0;
        QTest::newRow("500 in a narrow window") << 500 << 420.0;
    }
    void placesEveryArtistClearOfTheOthers()
    {
        QFETCH(int, artists);
        QFETCH(double, width);
        const FrozenList<LibraryArtist> list = artistsOf(artists, 300);
        const library::CloudRef cloud = library::_cloud(list, width);
        const QList<Placement>& placed = cloud->placements;
        QCOMPARE(placed.size(), artists);
        if (artists == 0) {
            QCOMPARE(cloud->height, 0.0);
            return;
        }
        double top = 1e9;
        double bottom = 0;
        for (int i = 0; i < placed.size(); ++i) {
            const Placement& p = placed[i];
            QCOMPARE(p.artist, i);
            QCOMPARE(p.diameter, library::cloud::diameterOf((*list)[i].count, list->first().count));
            const double r = p.diameter / 2.0;
            QVERIFY2(p.centre.x() >= r && p.centre.x() <= width - r, qPrintable(QString::number(i)));
            for (int j = 0; j < i; ++j)
                QVERIFY2(library::cloud::clears(p.centre.x(), p.centre.y(), r, placed[j]),
                         qPrintable(QStringLiteral("%1 overlaps %2").arg(i).arg(j)));
            top = std::min(top, p.centre.y() - r);
            bottom = std::max(bottom, p.centre.y() + r + 28);
        }
        QCOMPARE(top, 0.0);
        QCOMPARE(cloud->height, bottom);
    }

    void followsTheSpiralStepByStep_data()
    {
        QTest::addColumn<int>("artists");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("longEvery");
        QTest::newRow("seven") << 7 << 1128.0 << 0;
        QTest::newRow("sixty") << 60 << 1128.0 << 0;
        QTest::newRow("sixty, narrow") << 60 << 500.0 << 0;
        // Tall enough that the walk leaps between passes through the window.
        QTest::newRow("120, narrow") << 120 << 400.0 << 0;
        QTest::newRow("sixty, every third name on two lines") << 60 << 1128.0 << 3;
        QTest::newRow("120, narrow, every other name on two lines") << 120 << 400.0 << 2;
    }
    void followsTheSpiralStepByStep()
    {
        QFETCH(int, artists);
        QFETCH(double, width);
        QFETCH(int, longEvery);
        const FrozenList<LibraryArtist> list = artistsOf(artists, 120, longEvery);
        const QList<Placement> expected = straightWalk(*list, width);
        const QList<Placement>& placed = library::_cloud(list, width)->placements;
        QCOMPARE(placed.size(), expected.size());
        for (int i = 0; i < placed.size(); ++i) {
            QCOMPARE(placed[i].diameter, expected[i].diameter);
            QCOMPARE(placed[i].name, expected[i].name);
            QVERIFY2(std::abs(placed[i].centre.x() - expected[i].centre.x()) < 1e-3 &&
                         std::abs(placed[i].centre.y() - expected[i].centre.y()) < 1e-3,
                     qPrintable(QStringLiteral("%1: (%2, %3) instead of (%4, %5)")
                                    .arg(i)
                                    .arg(placed[i].centre.x())
                                    .arg(placed[i].centre.y())
                                    .arg(expected[i].centre.x())
                                    .arg(expected[i].centre.y())));
        }
    }

    // Below a circle the cloud keeps room for the lines its name really
    // takes, and no circle comes near a name: drawn, no name reaches into
    // another artist's circle.
    void namesKeepClearOfTheirNeighbours()
    {
        const FrozenList<LibraryArtist> list = artistsOf(80, 300, 2);
        const QList<Placement>& placed = library::_cloud(list, 1128)->placements;
        int twoLines = 0;
        for (const Placement& p : placed) {
            const library::BubbleNameExtent extent = library::bubbleNameExtent((*list)[p.artist].name, p.diameter);
            QCOMPARE(p.name.room, 28 + (extent.lines - 1) * extent.lineHeight);
            if (extent.lines == 2) ++twoLines;
        }
        QVERIFY(twoLines >= 30);
        for (const Placement& p : placed) {
            // The name as the bubble draws it, centred 6 px below its circle.
            const library::BubbleName shown =
                library::bubbleName((*list)[p.artist].name, library::bubbleNameStyle(p.diameter),
                                    library::bubbleNameRoom(p.diameter), library::kBubbleNameLines);
            const QRectF name(p.centre.x() - shown.width / 2, p.centre.y() + p.diameter / 2.0 + 6, shown.width,
                              shown.height);
            for (const Placement& other : placed) {
                if (&other == &p) continue;
                const QPointF c = other.centre;
                const QPointF nearest(std::clamp(c.x(), name.left(), name.right()),
                                      std::clamp(c.y(), name.top(), name.bottom()));
                const QPointF gap = c - nearest;
                QVERIFY2(std::hypot(gap.x(), gap.y()) >= other.diameter / 2.0 + 9 - 0.01,
                         qPrintable(QStringLiteral("the name of %1 comes near %2").arg(p.artist).arg(other.artist)));
            }
        }
    }

    void oneAndTwoArtists()
    {
        const library::CloudRef one = library::_cloud(artistsOf(1), 1000);
        QCOMPARE(one->placements.size(), 1);
        QCOMPARE(one->placements[0].diameter, 184);
        QCOMPARE(one->placements[0].centre, QPointF(500, 92));
        QCOMPARE(one->height, 184.0 + 28);

        QList<LibraryArtist> two = *artistsOf(2);
        two[0].count = 4;
        two[1].count = 1;
        const library::CloudRef cloud = library::_cloud(freeze(two), 1000);
        QCOMPARE(cloud->placements[0].diameter, 184);
        QCOMPARE(cloud->placements[1].diameter, 140);
    }

    void layoutIsKeptPerListAndWidth()
    {
        FrozenList<LibraryArtist> list = artistsOf(40);
        const int before = library::_clouds::computed();
        const library::CloudRef first = library::_cloud(list, 900);
        QCOMPARE(library::_clouds::computed(), before + 1);
        // Every rebuild of the page asks again: the same list and width cost nothing.
        QCOMPARE(library::_cloud(list, 900), first);
        QCOMPARE(library::_clouds::computed(), before + 1);
        // A resize to another width lays it out again.
        const library::CloudRef wider = library::_cloud(list, 1200);
        QVERIFY(wider != first);
        QCOMPARE(library::_clouds::computed(), before + 2);
        // A new snapshot brings a new list, equal or not.
        const FrozenList<LibraryArtist> copy = freeze(*list);
        QVERIFY(library::_cloud(copy, 1200) != wider);
        QCOMPARE(library::_clouds::computed(), before + 3);
        QCOMPARE(library::_clouds::size(), 2);
        // The layout goes with its list.
        list.reset();
        QCOMPARE(library::_clouds::size(), 1);
    }

    void bigLibraryWalksOnPastTheSpiralsEnd()
    {
        // Far more artists than fit before the spiral reaches a radius of
        // 100000 in this width (all of one size, one to a row): each still
        // finds a free place instead of piling up where the spiral ends.
        const FrozenList<LibraryArtist> list = artistsOf(1500, 1);
        const library::CloudRef cloud = library::_cloud(list, 400);
        const QList<Placement>& placed = cloud->placements;
        QCOMPARE(placed.size(), 1500);
        // The spiral's end lies 60000 px above and below its centre.
        QVERIFY2(cloud->height > 125000, qPrintable(QString::number(cloud->height)));
        for (int i = placed.size() - 40; i < placed.size(); ++i) {
            QCOMPARE(placed[i].diameter, 184);
            QVERIFY(placed[i].centre.x() >= 92 && placed[i].centre.x() <= 308);
            for (int j = 0; j < i; ++j)
                QVERIFY(library::cloud::clears(placed[i].centre.x(), placed[i].centre.y(), 92, placed[j]));
        }
    }

    void clickOpensTheArtistAndHoverNeedsNoRoute()
    {
        FixtureApp f;
        QList<LibraryArtist> artists = *artistsOf(3);
        artists[1].id.clear();
        artists[1].route.clear();
        library::ArtistCloud cloud(*f, freeze(artists));
        cloud.resize(1000, 700);
        cloud.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cloud));
        const QString before = f->path();

        // An artist without an id: the bubble answers the pointer but opens nothing.
        const QPoint noRoute = cloud.circleRect(1).center().toPoint();
        QTest::mouseMove(cloud.viewport(), noRoute);
        QTRY_VERIFY(cloud.viewOf(1) && cloud.viewOf(1)->hovered());
        QCOMPARE(cloud.viewport()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(cloud.viewport(), Qt::LeftButton, {}, noRoute);
        QCOMPARE(f->path(), before);

        // Beside a circle is no bubble.
        QCOMPARE(cloud.placementAt(QPointF(2, 2)), std::nullopt);

        // The name under the circle opens the artist as the circle does.
        const QRectF circle = cloud.circleRect(0);
        const QPoint name(int(circle.center().x()), int(circle.bottom() + 10));
        QCOMPARE(cloud.placementAt(name), std::optional<int>(0));
        QTest::mouseClick(cloud.viewport(), Qt::LeftButton, {}, cloud.circleRect(2).center().toPoint());
        QCOMPARE(f->path(), QStringLiteral("/artist/@fixture/ar2"));
    }

    // A long name keeps within the room between two circles side by side: it
    // wraps to a second line and is cut after it; nothing of it reaches past
    // that room, where the neighbouring bubbles stand.
    void longNamesStayBetweenTheNeighbours()
    {
        FixtureApp f;
        QList<LibraryArtist> artists = *artistsOf(8);
        artists[0].name = QStringLiteral("The Extraordinarily Long-Named Philharmonic Orchestra of Somewhere");
        artists[1].name = QStringLiteral("Short");
        library::ArtistCloud cloud(*f, freeze(artists));
        cloud.resize(1000, 700);
        cloud.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cloud));
        QTRY_VERIFY(cloud.viewOf(0) && cloud.viewOf(1));
        for (int i : {0, 1}) {
            const QRectF circle = cloud.circleRect(i);
            const QRectF name = cloud.viewOf(i)->nameRect(circle.topLeft());
            QVERIFY2(name.width() <= circle.width() + library::cloud::kSideGap,
                     qPrintable(QString::number(name.width())));
            QCOMPARE(name.center().x(), circle.center().x());
        }
        const QFontMetricsF metrics(
            theme::ts(library::BubbleView::nameSize(cloud.viewOf(0)->bubble().size), theme::Ts().w(700)).font);
        QVERIFY(cloud.viewOf(0)->nameRect(cloud.circleRect(0).topLeft()).height() > 1.5 * metrics.height());
        QVERIFY(cloud.viewOf(1)->nameRect(cloud.circleRect(1).topLeft()).height() < 1.5 * metrics.height());

        // No ink of the long name beyond its room (alone, so no neighbour paints there).
        library::ArtistCloud alone(*f, freeze(artists.mid(0, 1)));
        alone.resize(1000, 700);
        alone.show();
        QVERIFY(QTest::qWaitForWindowExposed(&alone));
        QTRY_VERIFY(alone.viewOf(0) && !alone.fading());
        const QImage shot = alone.viewport()->grab().toImage();
        const double ratio = shot.devicePixelRatio();
        const QRectF circle = alone.circleRect(0);
        const QRectF band(circle.left() - 40, circle.bottom() + 4, 40 - library::cloud::kSideGap / 2 - 1, 40);
        for (int y = int(band.top()); y < int(band.bottom()); ++y)
            for (int x = int(band.left()); x < int(band.right()); ++x) {
                const QPoint at = (QPointF(x, y) * ratio).toPoint();
                if (!shot.rect().contains(at)) continue;
                // Plain ground, as at the cloud's left edge on that line.
                QVERIFY2(shot.pixel(at) == shot.pixel(QPoint(1, at.y())),
                         qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
            }
    }

    void currentArtistHasTheAccentRing_data()
    {
        QTest::addColumn<QStringList>("trackArtists");
        QTest::addColumn<bool>("marked");
        QTest::newRow("the artist") << QStringList{"Artist 0"} << true;
        QTest::newRow("with another artist") << QStringList{"Artist 0", "Artist 1"} << false;
        QTest::newRow("nothing playing") << QStringList{} << false;
    }
    void currentArtistHasTheAccentRing()
    {
        QFETCH(QStringList, trackArtists);
        QFETCH(bool, marked);
        FixtureApp f;
        // A library whose only artist is "Artist 0", no picture.
        const std::shared_ptr<SourceLibrary> library = f->library();
        QTRY_VERIFY(!library->artists->isEmpty() && library->loading.isEmpty() && !library->refreshing);
        library->artists = artistsOf(1);
        if (!trackArtists.isEmpty()) {
            data::Track track = f.fixture.entry(view_fixture::kLrcTrack);
            track.artists = trackArtists.join(QStringLiteral(", "));
            f->playList({track});
            f->pause();
        }
        library::ArtistsBody body(*f);
        body.resize(1000, 700);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        QVERIFY(body.cloud());
        library::ArtistCloud& cloud = *body.cloud();
        QTRY_VERIFY(!cloud.fading());
        QCOMPARE(cloud.viewOf(0) && cloud.viewOf(0)->current(), marked);

        // The ring runs along the circle's edge; inside it the empty artwork.
        const QImage shot = cloud.viewport()->grab().toImage();
        const QRectF circle = cloud.circleRect(0);
        const double ratio = shot.devicePixelRatio();
        const QColor edge = shot.pixelColor(QPointF(circle.center().x(), circle.top() + 1.5).toPoint() * ratio);
        const QColor accent = theme::accent;
        const bool ringed = std::abs(edge.red() - accent.red()) < 24 && std::abs(edge.green() - accent.green()) < 24 &&
                            std::abs(edge.blue() - accent.blue()) < 24;
        QCOMPARE(ringed, marked);
    }

    // A long list is laid out on a worker thread: the view stands empty until
    // its layout comes, which is the one a layout on the spot makes and is
    // kept; a resize meanwhile is laid out after it, and a list that replaced
    // the one being laid out is the one shown. A list replacing a shown one
    // leaves the old cloud in sight until the new layout comes.
    void longListLaidOutOffTheWindowThread()
    {
        FixtureApp f;
        const int count = int(library::ArtistCloud::kLaidOutOnTheSpot) + 200;
        const FrozenList<LibraryArtist> list = artistsOf(count, 300);
        library::ArtistCloud cloud(*f, list);
        QVERIFY(cloud.layingOut());
        QVERIFY(!cloud.cloud());
        cloud.resize(1000, 600);
        cloud.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cloud));
        QTRY_VERIFY(!cloud.layingOut() && cloud.cloud());
        QCOMPARE(cloud.cloud()->placements.size(), count);
        QCOMPARE(cloud.cloud()->placements, library::_layCloud(*list, cloud.cloudWidth()).placements);
        QCOMPARE(library::_cloud(list, cloud.cloudWidth()), cloud.cloud());
        QTRY_VERIFY(!cloud.painted().empty());

        const library::CloudRef shown = cloud.cloud();
        cloud.resize(800, 600);
        const FrozenList<LibraryArtist> other = artistsOf(count + 1, 300);
        cloud.setArtists(other);
        QCOMPARE(cloud.cloud(), shown);
        cloud.viewport()->repaint();
        QVERIFY(!cloud.painted().empty());
        QTRY_VERIFY(!cloud.layingOut() && cloud.cloud() != shown);
        QCOMPARE(cloud.cloud(), library::_cloud(other, 800 - 2 * library::ArtistCloud::kSide));
        QCOMPARE(cloud.cloud()->placements.size(), count + 1);
    }

    // A rescan hands the cloud a new list of mostly the same artists: a
    // bubble drawn the same keeps its view (its measured name and picture),
    // one that changed gets a new view, and the marks follow the new list.
    void aReplacedListKeepsTheViewsOfBubblesThatStay()
    {
        FixtureApp f;
        const FrozenList<LibraryArtist> before = artistsOf(40, 300);
        library::ArtistCloud cloud(*f, before);
        cloud.resize(1000, 600);
        cloud.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cloud));
        QTRY_VERIFY(!cloud.painted().empty() && !cloud.fading());
        cloud.viewport()->repaint();
        QHash<QString, const library::BubbleView*> viewsBefore;
        for (const int placement : cloud.painted()) {
            const library::BubbleView* view = cloud.viewOf(placement);
            QVERIFY(view);
            viewsBefore.insert(view->bubble().name, view);
        }
        QVERIFY(viewsBefore.contains(QStringLiteral("Artist 0")) && viewsBefore.contains(QStringLiteral("Artist 1")));

        QList<LibraryArtist> changed = *before;
        changed[1].name = QStringLiteral("Renamed");
        const FrozenList<LibraryArtist> after = freeze(changed);
        cloud.setCurrentArtist(QStringLiteral("Artist 0"));
        cloud.setArtists(after);
        cloud.viewport()->repaint();
        QCOMPARE(cloud.artists(), after);
        int kept = 0;
        for (const int placement : cloud.painted()) {
            const library::BubbleView* view = cloud.viewOf(placement);
            QVERIFY(view);
            const QString name = view->bubble().name;
            QCOMPARE(name, (*after)[cloud.cloud()->placements[placement].artist].name);
            QVERIFY(name != QLatin1String("Artist 1"));
            if (name == QLatin1String("Renamed")) QVERIFY(!viewsBefore.values().contains(view));
            if (viewsBefore.value(name) == view) ++kept;
            QCOMPARE(view->current(), name == QLatin1String("Artist 0"));
        }
        QCOMPARE(kept, viewsBefore.size() - 1);
    }

    void paintsOnlyWhatIsInSight()
    {
        FixtureApp f;
        library::ArtistCloud cloud(*f, artistsOf(500, 300));
        cloud.resize(1000, 600);
        cloud.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cloud));
        QTRY_VERIFY(!cloud.painted().empty());
        const int inSight = int(cloud.painted().size());
        QVERIFY2(inSight < 60, qPrintable(QString::number(inSight)));

        // The first artist sits on the spiral's centre, halfway down.
        const QRectF first = cloud.circleRect(0);
        cloud.verticalScrollBar()->setValue(int(first.top()) - 200);
        cloud.viewport()->repaint();
        QCOMPARE(cloud.painted().front(), 0);
        QVERIFY(int(cloud.painted().size()) < 60);

        // Scrolled to the end: the last artists are painted, the first ones not.
        cloud.verticalScrollBar()->setValue(cloud.verticalScrollBar()->maximum());
        QCOMPARE(cloud.verticalScrollBar()->maximum(),
                 int(std::ceil(16 + cloud.cloud()->height + 120)) - cloud.viewport()->height());
        cloud.viewport()->repaint();
        const std::vector<int>& painted = cloud.painted();
        const QList<Placement>& placed = cloud.cloud()->placements;
        const auto lowest = std::max_element(placed.begin(), placed.end(),
                                             [](const auto& a, const auto& b) { return a.centre.y() < b.centre.y(); });
        QVERIFY(std::find(painted.begin(), painted.end(), int(lowest - placed.begin())) != painted.end());
        QVERIFY(std::find(painted.begin(), painted.end(), 0) == painted.end());
        for (const int i : painted) {
            const QRectF circle = cloud.circleRect(i);
            QVERIFY(circle.bottom() > -400 && circle.top() < cloud.viewport()->height() + 50);
        }
    }

    // A bubble without a picture shows the tile of its size. The tiles of
    // every size in the cloud are drawn while the window's loop turns after
    // the first frame and kept while the cloud lives, so a jump into a part
    // not seen yet draws none in its frame, even once the pixmap cache has
    // let them go.
    void tilesOfEverySizeAreDrawnBeforeTheyComeIntoSight()
    {
        FixtureApp f;
        library::ArtistCloud cloud(*f, artistsOf(300, 300));
        cloud.resize(1000, 600);
        // Painted only into the image below, at a ratio no other test draws
        // at, so no tile is kept from before.
        QImage frame(cloud.size() * 3, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(3);
        const auto paint = [&] {
            frame.fill(Qt::black);
            cloud.viewport()->render(&frame, {}, {}, QWidget::DrawChildren);
        };
        const int before = library::_bubbleTilesDrawn();
        paint();
        QVERIFY(cloud.cloud());
        std::set<int> sizes;
        for (const Placement& p : cloud.cloud()->placements) sizes.insert(p.diameter);
        QVERIFY(sizes.size() > 10);
        QVERIFY(library::_bubbleTilesDrawn() - before < int(sizes.size()));
        QTRY_COMPARE(library::_bubbleTilesDrawn() - before, int(sizes.size()));

        QPixmapCache::clear();
        cloud.verticalScrollBar()->setValue(cloud.verticalScrollBar()->maximum() / 2);
        paint();
        cloud.verticalScrollBar()->setValue(cloud.verticalScrollBar()->maximum());
        paint();
        QVERIFY(!cloud.painted().empty());
        QCOMPARE(library::_bubbleTilesDrawn() - before, int(sizes.size()));
    }

    // The names of a cloud scrolled through are kept up to a limit; past it
    // the name seen longest ago makes room, not every name at once.
    void namesPastTheLimitMakeRoomOneAtATime()
    {
        const theme::TextStyle style = library::bubbleNameStyle(100);
        const double room = library::bubbleNameRoom(100);
        for (int i = 0; i < 5000; ++i)
            library::bubbleName(QStringLiteral("Kept %1").arg(i), style, room, library::kBubbleNameLines);
        QCOMPARE(library::_bubbleNamesKept(), 4096);
    }
};

QTEST_MAIN(TestArtistCloud)
#include "tst_artist_cloud.moc"

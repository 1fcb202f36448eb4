/*
 * Checks the cover flow from its plain geometry up to a page driven by input events. The lower
 * tests call the metrics, look and drawing functions directly and compare them with numbers worked
 * out here or with QPainter's own result. The page tests build a Flow, fill its library snapshot
 * and only then open the page, which takes its starting place from the state. Motion runs on a
 * manual clock, so resting positions are read after settle(). Image requests are answered by
 * drawn(), whose colour depends on the address alone, so a pixel shows whose picture it is.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "l10n/l10n.h"
#include "pages/coverflow/cover_look.h"
#include "pages/coverflow/cover_stage.h"
#include "pages/coverflow/coverflow_page.h"
#include "pages/coverflow/labels.h"
#include "pages/coverflow/projected_copy.h"
#include "pages/coverflow/stage_floor.h"
#include "pages/coverflow/stage_layers.h"
#include "pages/coverflow/stage_metrics.h"
#include "pages/coverflow/strip_workers.h"
#include "pages/coverflow/theme_coverflow_tokens.h"
#include "pages/coverflow/turned_pictures.h"
#include "state/source_library.h"
#include "support/app_state_test_access.h"
#include "support/player_fixture.h"
#include "ui/buttons.h"
#include "ui/cover_pill.h"
#include "ui/empty_message.h"
#include "ui/image_service.h"
#include "ui/motion.h"
#include "ui/text.h"

// The cover flow: the stage's geometry follows its formulas and the pointer
// lands on the cover drawn under it; keys, the wheel and drags move by whole
// covers and stop at the ends; Enter opens, a double click and the hover
// button play; tabs place the stage on what plays; an empty tab says why.

using coverflow::CoverLook;
using coverflow::CoverStage;
using coverflow::StageMetrics;

namespace {

// settle() walks through this in steps of 16 ms, 50 steps in all. It has to outlast the longest
// movement that a test waits for, or positions would be read on the way.
constexpr int kSettleMs = 800;
// The key under which Flow stores its library and the current source. The album ids (@demo/a2) and
// the queue's origin (playlist:demo/p2) spell out the same name, so they have to change together.
const QString kSource = QStringLiteral("demo");

// The tolerance is absolute, not relative. A NaN on either side makes the comparison false, so a
// broken formula fails the check.
bool near(double a, double b, double tolerance = 1e-6) { return std::abs(a - b) <= tolerance; }

// Everything follows from i, so a test can work out the expected title or picture from an index.
// The second artist is deliberate input: the tracks of Flow name just the first one, so finding a
// track's album has to cope with the longer list.
data::Album flowAlbum(int i)
{
    data::Album a;
    a.id = QStringLiteral("@demo/a%1").arg(i);
    a.name = QStringLiteral("Album %1").arg(i);
    a.artists = QStringLiteral("Artist %1, Guest").arg(i);
    a.imageUrl = QStringLiteral("mem://album/%1").arg(i);
    return a;
}

QList<data::Album> albums(int n)
{
    QList<data::Album> list;
    for (int i = 0; i < n; ++i) list << flowAlbum(i);
    return list;
}

// Playlist 0 has a trackCount of 0. The id is what the queue's origin ends in, which is how the
// stage finds the playing playlist.
Playlist playlist(int i)
{
    Playlist p;
    p.id = QStringLiteral("p%1").arg(i);
    p.name = QStringLiteral("Playlist %1").arg(i);
    p.trackCount = i;
    return p;
}

// A picture of the requested width, one colour per address.
QImage drawn(const QString& url, int width)
{
    // The hue is the address's hash modulo 360, so a picture has the same colour at any width, and
    // asking for width 1 is enough to learn it. Two addresses may share a hue. The saturation of
    // 200 is what the last test of the class leans on.
    QImage image(width, width, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromHsv(int(qHash(url) % 360), 200, 220));
    return image;
}

// A source whose artist pages carry a picture, except the artist "fail",
// whose lookup fails; it counts the lookups.
class ArtistSource : public FixedSource {
public:
    // Offering the operation is what makes the page ask at all. One test removes it again from a
    // second source and expects no lookup.
    ArtistSource() : FixedSource(QStringLiteral("pics")) { operations.insert(QStringLiteral("artist")); }
    // Notes the id before it can throw, so failed lookups are counted too. The id is taken by
    // value because a coroutine's frame may outlive the caller's string.
    QCoro::Task<ArtistPage> artist(QString id) override
    {
        asked << id;
        if (id == QLatin1String("fail")) throw SourceError(SourceErrorKind::failed, QStringLiteral("no artist"));
        ArtistPage page;
        page.artist.id = id;
        page.artist.imageUrl = QStringLiteral("mem://artist/") + id;
        co_return page;
    }
    QStringList asked;
};

// A page over a library held in the state.
struct Flow {
    // Puts an empty library into the state and keeps a pointer to the same object, so tests can
    // fill it through snapshot afterwards. No page exists yet: what a test changes before open()
    // is what the page starts with.
    explicit Flow(const QString& tab = QStringLiteral("albums"), QSize size = QSize(1560, 900))
    {
        in()._sourceId = kSource;
        snapshot = std::make_shared<SourceLibrary>(QDateTime::currentDateTimeUtc());
        in()._libraries.insert(kSource, snapshot);
        tabName = tab;
        window.resize(size);
    }

    // The way past AppState's public interface, for setting up states such as scanning or a stored
    // library directly.
    AppStateTestAccess in() { return internals(*f); }

    // The library's tracks t0 … on albums "Album <i>" by "Artist <i>".
    QList<data::Track> tracks(int n)
    {
        // Track i sits on album i by artist i, so the index of the playing track is also the index
        // expected in the albums tab.
        QList<data::Track> list;
        for (int i = 0; i < n; ++i) {
            data::Track t = f.entry(QStringLiteral("t%1").arg(i));
            t.album = QStringLiteral("Album %1").arg(i);
            t.artists = QStringLiteral("Artist %1").arg(i);
            list << t;
        }
        return list;
    }

    // Goes to the route first, so that the path and the history are those of a page reached by
    // navigation. The page fills the window, and at the default 1560 x 900 the stage has scale 1,
    // which keeps distances in the tests easy to follow.
    CoverflowPage* open()
    {
        f->go(QStringLiteral("/coverflow/") + tabName);
        page = new CoverflowPage(*f, Route::coverflow(tabName), &window);
        page->setGeometry(QRect(QPoint(), window.size()));
        window.show();
        return page;
    }
    // To be waited for before clicking or grabbing, as an unexposed window may not have been laid
    // out or painted.
    bool shown() { return QTest::qWaitForWindowExposed(&window); }

    // Declared before the window, so it is destroyed after it: the page inside the window uses
    // this state to its end.
    PlayerFixture f;
    std::shared_ptr<SourceLibrary> snapshot;
    QString tabName;
    QWidget window;
    // Owned by window as its parent. Null until open() is called.
    CoverflowPage* page = nullptr;
};

// Lays a side cover on a band of ratio 1 as the stage does: its layers, in
// strips shared with a worker.
bool laySideCover(coverflow::TurnedPictures& turned, QImage& band, const coverflow::CoverPicture& picture,
                  const CoverLook& look, const StageMetrics& m, bool smooth)
{
    // Passes the band's own width with a ratio of 1 and no extra transform, so a pixel of the band
    // equals a unit of the stage. The layers are laid whatever addLayers answers, and its answer
    // is returned for callers that insist on a picture having been made.
    QList<coverflow::StageLayer> layers;
    int rebuilds = 1;
    const bool made = turned.addLayers(layers, 0, picture, look, m, band.width(), 1.0, QTransform(), smooth, rebuilds);
    coverflow::StripWorkers workers(1);
    coverflow::layLayers(band, band.rect(), layers, workers);
    return made;
}

void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    // A move is not caused by a button, so Qt wants NoButton there, while the held ones stand in
    // buttons. A drag is thus a move with LeftButton in buttons, and hovering is a move with none.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void wheel(QWidget* target, QPoint at, QPoint pixels, QPoint angle)
{
    // Pixels and angle are separate so that a row can imitate a plain mouse wheel, with an angle
    // alone, or a touchpad, which reports both.
    QWheelEvent event(at, target->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::sendEvent(target, &event);
}

// The point of the column of a built cover, in the stage.
std::optional<QPointF> onCover(const CoverStage* stage, int index, QPointF local)
{
    // Local coordinates are those of the upright cover: (0, 0) is its top left, (side, side) its
    // bottom right, and a larger y lies in the mirror. The result is empty when the cover isn't
    // built, and most callers dereference it unchecked, so they ask just for covers in view.
    for (const CoverStage::Built& b : stage->built())
        if (b.index == index) return b.transform.map(local);
    return std::nullopt;
}

// Maps the point back through the cover's transform and tests it against the upright column,
// mirror included. It ignores what lies in front, so two covers can both claim a point;
// stage->coverAt() decides which one gets it. A cover that isn't built contains nothing.
bool insideColumn(const CoverStage* stage, int index, QPointF at)
{
    for (const CoverStage::Built& b : stage->built()) {
        if (b.index != index) continue;
        const QPointF local = b.transform.inverted().map(at);
        const double d = stage->metrics().side;
        return local.x() >= 0 && local.x() <= d && local.y() >= 0 && local.y() <= d * (1 + coverflow::kMirrorShare);
    }
    return false;
}

}  // namespace

class TestCoverflow : public QObject {
    Q_OBJECT

private:
    // Installed by init() and removed by cleanup(). Time stands still unless a test advances it,
    // so a position read twice without a step in between is the same.
    motion::ManualClock clock_;

    void settle(int ms = kSettleMs)
    {
        // Steps of 16 ms, like frames, so that motions which follow from one frame to the next
        // pass through their middle states. The last step may overshoot: 300 ms takes 19 steps,
        // 304 ms. The events are handled afterwards, so layout and posted calls have caught up.
        for (int t = 0; t < ms; t += 16) clock_.advance(16);
        QApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }
    void init()
    {
        motion::setClock(&clock_);
        // Stands in for real loading during each test. An address beginning with bad: throws,
        // which is how a failed picture is made. The lambda captures nothing and takes its
        // arguments by value, so the coroutine depends on nothing that may be gone when it
        // resumes.
        ImageService::instance().setLoader([](QString url, int width) -> QCoro::Task<QImage> {
            if (url.startsWith(QLatin1String("bad:"))) throw std::runtime_error("no picture");
            co_return drawn(url, width);
        });
    }
    void cleanup()
    {
        ImageService::instance().setLoader({});
        motion::setClock(nullptr);
    }

    void metricsFollowTheStageSize_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("titleTop");
        QTest::addColumn<double>("blackTop");
        // The rules behind the rows: titleTop is top + 497 x scale and blackTop is top + 524.16 x
        // scale - 1. At scale 1 that is 172 + 497 = 669 and 172 + 524.16 - 1 = 695.16.
        QTest::newRow("1560 x 900: scale 1") << QSizeF(1560, 900) << 1.0 << 172.0 << 669.0 << 695.16;
        const double s = 700.0 / 780;
        // The cover's centre lies at 0.46177... of the height, 415.6 for 900, and half a side is
        // 243.6 x scale. With 700 / 780, about 0.897, the top is 415.6 - 218.6, about 197.
        const double t = 415.6 - 243.6 * s;
        QTest::newRow("narrow: the width sets the scale")
            << QSizeF(700, 900) << s << t << t + 497 * s << t + 524.16 * s - 1;
        QTest::newRow("large: at most 2.5")
            << QSizeF(3000, 3000) << 2.5 << 0.4617777777777778 * 3000 - 609.0
            << 0.4617777777777778 * 3000 - 609.0 + 1242.5 << 0.4617777777777778 * 3000 - 609.0 + 1310.4 - 1;
        // Both lower bounds apply at once. The width alone would give 300 / 780, about 0.38, and
        // the centre rule would put the top at 138.5 - 109.6, about 29, well under 84.
        QTest::newRow("small: at least 0.45, top at least 84")
            << QSizeF(300, 300) << 0.45 << 84.0 << 84 + 497 * 0.45 << 84 + 524.16 * 0.45 - 1;
    }
    void metricsFollowTheStageSize()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, scale);
        QFETCH(double, top);
        QFETCH(double, titleTop);
        QFETCH(double, blackTop);
        const StageMetrics m = StageMetrics::from(size.width(), size.height());
        QVERIFY2(near(m.scale, scale), qPrintable(QString::number(m.scale)));
        QVERIFY(near(m.side, 487.2 * scale));
        QVERIFY2(near(m.top, top, 1e-9), qPrintable(QString::number(m.top)));
        QVERIFY2(near(m.titleTop, titleTop, 1e-9), qPrintable(QString::number(m.titleTop)));
        QVERIFY2(near(m.blackTop, blackTop, 1e-9), qPrintable(QString::number(m.blackTop)));
        // The band starts above the cover to leave room for what stands out over its top edge. At
        // scale 1 it runs from 140 to 700, while the upright cover ends at 659.2.
        QVERIFY(near(m.bandTop(), top - 32 * scale));
        QVERIFY(near(m.bandHeight, 560 * scale));
    }

    void coversStandWhereTheFormulasPutThem_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("front");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("z");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("shade");
        QTest::addColumn<double>("mirror");
        // With d as the distance from the position, shade is 0.08 x d and mirror 0.24 - 0.02 x d.
        // x is 420 at d = 1 and grows by 165 for each further cover, while z and the angle reach
        // their full 745 and 75 at d = 1.
        QTest::newRow("v 3: cover 3 faces the viewer") << 3.0 << 3 << true << 0.0 << 0.0 << 0.0 << 0.0 << 0.24;
        QTest::newRow("v 3: cover 4 turned at the first offset")
            << 3.0 << 4 << false << 420.0 << 745.0 << 75.0 << 0.08 << 0.22;
        QTest::newRow("v 3: cover 5 one step further") << 3.0 << 5 << false << 585.0 << 745.0 << 75.0 << 0.16 << 0.2;
        QTest::newRow("v 3: cover 1 on the left") << 3.0 << 1 << false << 585.0 << 745.0 << 75.0 << 0.16 << 0.2;
        // Below a distance of 1 the values grow in proportion: 0.4 of 420, 745 and 75 gives 168,
        // 298 and 30. Up to half a cover away it still counts as the front one.
        QTest::newRow("v 3.4: cover 3 still in front") << 3.4 << 3 << true << 168.0 << 298.0 << 30.0 << 0.032 << 0.232;
        // The change of front: at 3.6 cover 4 is 0.4 away and cover 3 is 0.6. The numbers equal
        // those of the row above because x and the angle are given without a side.
        QTest::newRow("v 3.6: cover 4 in front") << 3.6 << 4 << true << 168.0 << 298.0 << 30.0 << 0.032 << 0.232;
        // 6 x 0.08 = 0.48 and 0.24 - 6 x 0.02 = 0.12 are just the bounds. At distance 9 shade and
        // mirror stay there, but x goes on growing: 420 + 8 x 165 = 1740.
        QTest::newRow("distance 6: shade and mirror at their bounds")
            << 0.0 << 6 << false << 1245.0 << 745.0 << 75.0 << 0.48 << 0.12;
        QTest::newRow("distance 9: no further") << 0.0 << 9 << false << 1740.0 << 745.0 << 75.0 << 0.48 << 0.12;
    }
    void coversStandWhereTheFormulasPutThem()
    {
        QFETCH(double, position);
        QFETCH(int, index);
        QFETCH(bool, front);
        QFETCH(double, x);
        QFETCH(double, z);
        QFETCH(double, angle);
        QFETCH(double, shade);
        QFETCH(double, mirror);
        const StageMetrics m = StageMetrics::from(1560, 900);
        // The offset is signed, index minus position, so covers on the left are negative. The look
        // stores plain magnitudes; the side comes back in through g below.
        const CoverLook look = CoverLook::at(index - position, m);
        QCOMPARE(look.front, front);
        QVERIFY2(near(look.x, x, 1e-9), qPrintable(QString::number(look.x)));
        QVERIFY(near(look.z, z, 1e-9));
        QVERIFY(near(look.angle, angle, 1e-9));
        QVERIFY2(near(look.shade, shade, 1e-9), qPrintable(QString::number(look.shade)));
        QVERIFY(near(look.mirror, mirror, 1e-9));

        // Every point (px, py) from the cover's centre lands at
        // ((px cos + g x) / w, py / w) from the stage's middle, w = 1 + (z - g px sin) / D.
        const QTransform t = look.transform(m, 1560);
        const double g = index - position >= 0 ? 1 : -1;
        const double theta = angle * M_PI / 180;
        // The vertical middle is counted from the top of the band, not of the page, which is why
        // lift is used here and not top.
        const QPointF middle(780, m.lift + m.side / 2);
        // The centre, two opposite corners and a point well below the square (500 is beyond
        // 243.6), so that the mirror's part of the column is held to the same perspective.
        for (const QPointF p : {QPointF(0, 0), QPointF(-243.6, -243.6), QPointF(243.6, 243.6), QPointF(100, 500)}) {
            const double w = 1 + (z - g * p.x() * std::sin(theta)) / m.distance;
            const QPointF expected = middle + QPointF((p.x() * std::cos(theta) + g * x) / w, p.y() / w);
            // The formula counts from the cover's centre, the transform from its top left corner,
            // hence the half side added to both coordinates.
            const QPointF got = t.map(p + QPointF(m.side / 2, m.side / 2));
            QVERIFY2(near(got.x(), expected.x(), 1e-6) && near(got.y(), expected.y(), 1e-6),
                     qPrintable(QStringLiteral("(%1, %2) vs (%3, %4)")
                                    .arg(got.x())
                                    .arg(got.y())
                                    .arg(expected.x())
                                    .arg(expected.y())));
        }
    }

    void onlyCoversInViewAreBuilt()
    {
        const StageMetrics m = StageMetrics::from(1560, 900);
        // The range depends on the width, not on the library: 7 + 2 covers each side.
        const QList<int> built = coverflow::coversToBuild(1000.3, 2000, 1560, m);
        // 1000.3 less and plus 9, rounded outwards, gives covers 991 to 1010: nine before cover
        // 1000, itself and ten after it.
        QCOMPARE(built.size(), 9 + 1 + 10);
        // The list runs from the farthest cover to the front one, so in this order a nearer cover
        // comes after those it has to overlap.
        QCOMPARE(built.last(), 1000);
        QCOMPARE(built.first(), 1000 + 10);
        // Near the ends the range is cut to the library: three albums give three covers, with no
        // index below 0 or above 2.
        QCOMPARE(coverflow::coversToBuild(0, 3, 1560, m), (QList<int>{2, 1, 0}));
        // Far covers are culled: their inner edge lies past the stage's edge.
        QVERIFY(!CoverLook::at(1, m).outside(m, 1560));
        QVERIFY(CoverLook::at(9, m).outside(m, 1560));
        QVERIFY(CoverLook::at(-9, m).outside(m, 1560));
    }

    // The cheap ways of drawing a turned cover (a side picture stretched
    // sideways, the column copier) put the same pixels where the painter's
    // projective copy puts them.
    void turnedCoversAreDrawnAsThePerspectiveDrawsThem_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("stretched");
        QTest::newRow("first side place, right") << 1.0 << true;
        QTest::newRow("further out, between places") << 2.5 << true;
        QTest::newRow("left side") << -3.0 << true;
        QTest::newRow("turning, copied by columns") << 0.4 << false;
        QTest::newRow("turning left, copied by columns") << -0.7 << false;
    }
    void turnedCoversAreDrawnAsThePerspectiveDrawsThem()
    {
        QFETCH(double, offset);
        QFETCH(bool, stretched);
        const StageMetrics m = StageMetrics::from(1280, 900);
        const double w = 1280;
        const double d = m.side;
        // A face with sharp stripes and a mirror: any misplacement shows.
        coverflow::CoverPicture picture;
        // Vertical stripes of 20 px every 50 px catch sideways errors, and the red bar across them
        // catches vertical ones. A plain face would hide both.
        picture.face = QImage(400, 400, QImage::Format_RGB32);
        {
            QPainter q(&picture.face);
            q.fillRect(picture.face.rect(), QColor(30, 60, 200));
            for (int x = 0; x < 400; x += 50) q.fillRect(x, 0, 20, 400, QColor(240, 200, 20));
            q.fillRect(0, 180, 400, 30, QColor(220, 30, 30));
        }
        // The lowest 168 of 400 rows, turned upside down, so that the mirror's first row repeats
        // the face's last one and the two meet at the cover's lower edge.
        picture.mirror =
            picture.face.copy(0, 232, 400, 168).mirrored().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const CoverLook look = CoverLook::at(offset, m);
        const QSize band(int(w), int(m.bandHeight));

        QImage expected(band, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds arbitrary memory. Clearing it to transparent is also what lets alpha
        // 0 mean that nothing was drawn, which the count below relies on.
        expected.fill(0);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // From here the painter works in the cover's own units, 0 to d, and its projective
            // copy serves as the reference for both faster ways.
            p.setTransform(look.transform(m, w));
            p.drawImage(QRectF(0, 0, d, d), picture.face, QRectF(picture.face.rect()));
            // The square's shade, over the square only.
            p.fillRect(QRectF(0, 0, d, d), QColor::fromRgbF(0, 0, 0, float(look.shade)));
            // Set after the square has been painted, so the opacity fades the mirror alone.
            p.setOpacity(look.mirror);
            p.drawImage(QRectF(0, d, d, d * coverflow::kMirrorShare), picture.mirror, QRectF(picture.mirror.rect()));
        }
        QImage drawn(band, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(0);
        // From an offset of 1 outwards the angle no longer changes, so a picture turned once can
        // be kept and stretched into place. Closer in, the cover is still turning and is copied
        // column by column.
        if (stretched) {
            coverflow::TurnedPictures turned;
            QVERIFY(laySideCover(turned, drawn, picture, look, m, true));
        } else {
            const QTransform column = look.transform(m, w);
            // In Qt the left factor applies first: picture pixels are scaled to the cover's units,
            // then projected. The mirror is moved down by d in between, so that it starts where
            // the square ends. The face gets the shade, the mirror its opacity.
            coverflow::drawProjected(drawn, drawn.rect(), picture.face,
                                     QTransform::fromScale(d / 400, d / 400) * column, 1.0, true, look.shade);
            coverflow::drawProjected(drawn, drawn.rect(), picture.mirror,
                                     QTransform::fromScale(d / 400, d * coverflow::kMirrorShare / 168) *
                                         QTransform::fromTranslate(0, d) * column,
                                     look.mirror, true);
        }

        // Pixels drawn by either, and those that differ clearly: only a thin
        // seam along the edges and stripes may.
        int covered = 0;
        int differ = 0;
        for (int y = 0; y < band.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
            for (int x = 0; x < band.width(); ++x) {
                // Pixels empty in both images are left out. The band is largely empty, and
                // counting it would make any error look like a small share.
                if (qAlpha(a[x]) == 0 && qAlpha(b[x]) == 0) continue;
                ++covered;
                // The largest difference in any one channel, alpha included, so an edge that lies
                // in the wrong place counts even where the colours agree. Up to 64 of 255 passes
                // as a difference in smoothing.
                const int delta =
                    std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                              std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
                if (delta > 64) ++differ;
            }
        }
        // Guards the next check: with nothing drawn by either way, no pixel would differ.
        QVERIFY2(covered > 10000, qPrintable(QString::number(covered)));
        // Fewer than one pixel in 25 may differ: of 100000 covered pixels at most 3999.
        QVERIFY2(differ < covered / 25, qPrintable(QStringLiteral("%1 of %2 px differ").arg(differ).arg(covered)));
    }

    // A side cover's shade and its mirror's fade are laid into its kept
    // pictures: those of where the cover stands now, and of the face it shows
    // now, are what is drawn.
    void aSideCoversShadeFollowsItsPlaceAndFace()
    {
        const StageMetrics m = StageMetrics::from(1280, 900);
        const double w = 1280;
        // One flat colour for face and mirror, so that scaling and the exact sampling point don't
        // matter and a pixel tells just shade and opacity.
        const auto faceOf = [](QColor colour) {
            coverflow::CoverPicture picture;
            picture.face = QImage(200, 200, QImage::Format_RGB32);
            picture.face.fill(colour);
            picture.mirror = QImage(200, 84, QImage::Format_ARGB32_Premultiplied);
            picture.mirror.fill(colour);
            return picture;
        };
        // Shared by every draw below on purpose: it keeps its pictures between calls, so a shade
        // left over from the offset before would show in the next result.
        coverflow::TurnedPictures turned;
        // The middle of the square, on the band.
        const auto drawnAt = [&](const coverflow::CoverPicture& picture, double offset) {
            // Returns an invalid colour, whose channels read 0, when the sample lies off the band
            // or the mirror has the wrong opacity. Both make the caller's brightness check fail,
            // since it expects well over 100.
            const CoverLook look = CoverLook::at(offset, m);
            QImage band(int(w), int(m.bandHeight), QImage::Format_ARGB32_Premultiplied);
            band.fill(0);
            laySideCover(turned, band, picture, look, m, false);
            const QPointF middle = look.transform(m, w).map(QPointF(m.side / 2, m.side / 2));
            if (!band.rect().contains(middle.toPoint())) return QColor();
            // The mirror's middle shows the colour at the mirror's opacity.
            const QPointF below =
                look.transform(m, w).map(QPointF(m.side / 2, m.side * (1 + coverflow::kMirrorShare / 2)));
            const QRgb mirrored = band.pixel(below.toPoint());
            // The band began transparent and the mirror's picture is opaque, so the alpha read
            // here is the mirror's opacity itself: 0.2 x 255 = 51 at offset 2.
            if (std::abs(qAlpha(mirrored) - 255 * look.mirror) > 3) return QColor();
            return QColor(band.pixel(middle.toPoint()));
        };
        const coverflow::CoverPicture green = faceOf(QColor(0, 200, 0));
        // The offsets go out, in and out again, so a kept picture has to become both darker and
        // lighter. At 0.08 a cover the expected greens are 168, 152, 184 and 160.
        for (const double offset : {2.0, 3.0, 1.0, 2.5}) {
            const double kept = 200 * (1 - CoverLook::at(offset, m).shade);
            const QColor drawn = drawnAt(green, offset);
            QVERIFY2(std::abs(drawn.green() - kept) <= 2,
                     qPrintable(
                         QStringLiteral("offset %1: green %2, expected %3").arg(offset).arg(drawn.green()).arg(kept)));
        }
        // Another face at the same place shows with the same shade.
        const coverflow::CoverPicture red = faceOf(QColor(200, 0, 0));
        // Same offset as the last green draw, so the picture kept for it would fit by place alone.
        // Green must be 0, which shows that the face counts as well.
        const QColor drawn = drawnAt(red, 2.5);
        QCOMPARE(drawn.green(), 0);
        QVERIFY(std::abs(drawn.red() - 200 * (1 - CoverLook::at(2.5, m).shade)) <= 2);
    }

    void aShadeDarkensWhatIsCopied_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("shade");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("no shade") << QColor(200, 100, 40) << 0.0 << QColor(200, 100, 40);
        QTest::newRow("half, opaque") << QColor(200, 100, 40) << 0.5 << QColor(100, 50, 20);
        // Halving the colour must not halve the alpha. In the premultiplied image 200 at alpha 128
        // is stored as about 100, becomes 50 under the shade, and reads back as about 100 at alpha
        // 128.
        QTest::newRow("half, translucent keeps its alpha")
            << QColor(200, 100, 40, 128) << 0.5 << QColor(100, 50, 20, 128);
    }
    void aShadeDarkensWhatIsCopied()
    {
        QFETCH(QColor, colour);
        QFETCH(double, shade);
        QFETCH(QColor, expected);
        QImage source(8, 8, QImage::Format_ARGB32_Premultiplied);
        source.fill(colour);
        QImage target(8, 8, QImage::Format_ARGB32_Premultiplied);
        target.fill(0);
        // No transform and no smoothing, so target pixel (4, 4) comes from source pixel (4, 4)
        // alone. The tolerance of 2 below covers the rounding in and out of premultiplied values.
        coverflow::drawProjected(target, target.rect(), source, QTransform(), 1.0, false, shade);
        const QColor seen = target.pixelColor(4, 4);
        QVERIFY2(std::abs(seen.red() - expected.red()) <= 2 && std::abs(seen.green() - expected.green()) <= 2 &&
                     std::abs(seen.blue() - expected.blue()) <= 2 && std::abs(seen.alpha() - expected.alpha()) <= 1,
                 qPrintable(seen.name(QColor::HexArgb)));
    }

    // A cover's picture is made off the frame: the frame meanwhile shows what
    // the cover showed before (the placeholder at first), and the new image,
    // size or stage shows once it is ready.
    void picturesFollowTheirImageSizeAndStage_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another address") << QStringLiteral("address");
        QTest::newRow("another size") << QStringLiteral("size");
        QTest::newRow("another stage") << QStringLiteral("stage");
        QTest::newRow("another ratio") << QStringLiteral("ratio");
    }
    void picturesFollowTheirImageSizeAndStage()
    {
        QFETCH(QString, change);
        // Declared before the pictures so that it is destroyed after them.
        QWidget owner;
        coverflow::CoverPictures pictures(&owner);
        StageMetrics stage = StageMetrics::from(1280, 900);
        pictures.setStage(stage);
        const QString first = QStringLiteral("mem://album/1");
        const auto colourOf = [](const QString& url) { return drawn(url, 1).pixelColor(0, 0); };
        // True once the picture has the new colour and size (150 at ratio 2 is 300 px) and both
        // turned copies fit: turned[0] for the left side, -1, and turned[1] for the right, +1.
        // Every poll asks _art again, as a frame would, so the request is repeated until the
        // result is ready.
        const auto shows = [&](const QString& url, double size, double ratio) {
            const coverflow::CoverPicture& p = pictures._art(0, url, false, size, ratio);
            const int side = int(std::lround(size * ratio));
            return p.loaded && p.face.size() == QSize(side, side) && p.face.pixelColor(0, 0) == colourOf(url) &&
                   p.turned[0].fits(p.face, p.mirror, -1, stage, ratio) &&
                   p.turned[1].fits(p.face, p.mirror, 1, stage, ratio);
        };

        const coverflow::CoverPicture& waiting = pictures._art(0, first, false, 100, 2);
        QVERIFY(!waiting.loaded);
        QCOMPARE(waiting.face.pixelColor(0, 0), theme::coverflow::placeholder);
        QTRY_VERIFY(shows(first, 100, 2));

        QString url = first;
        double size = 100;
        double ratio = 2;
        // Each row changes exactly one of the four, so a picture that ignores that one keeps its
        // old state and the wait at the end runs out.
        if (change == QLatin1String("address")) url = QStringLiteral("mem://album/2");
        if (change == QLatin1String("size")) size = 150;
        if (change == QLatin1String("ratio")) ratio = 1.5;
        if (change == QLatin1String("stage")) {
            stage = StageMetrics::from(700, 600);
            // The turned copies depend on the stage, so the pictures must be told. Updating the
            // local variable as well makes shows() test the copies against the new stage.
            pictures.setStage(stage);
        }
        const coverflow::CoverPicture& meanwhile = pictures._art(0, url, false, size, ratio);
        QVERIFY(meanwhile.loaded);
        // For another address this proves that the old picture stays up while the new one is made.
        // In the other rows the colour is the same before and after, so there it rules out a fall
        // back to the placeholder.
        QCOMPARE(meanwhile.face.pixelColor(0, 0), colourOf(first));
        QTRY_VERIFY(shows(url, size, ratio));
    }

    void coversWithoutAnImageShareOnePlaceholder()
    {
        QWidget owner;
        coverflow::CoverPictures pictures(&owner);
        pictures.setStage(StageMetrics::from(1280, 900));
        const QImage album = pictures._art(0, QString(), false, 100, 2).face;
        // QImage copies that share their pixels have the same cacheKey, so equality means one
        // image in memory, not two that look alike.
        QCOMPARE(pictures._art(1, QString(), false, 100, 2).face.cacheKey(), album.cacheKey());
        QCOMPARE(album.pixelColor(0, 0), theme::coverflow::placeholder);
        // An artist's is round, and one of another size is its own.
        const QImage artist = pictures._art(2, QString(), true, 100, 2).face;
        // At 100 x 2 the picture is 200 px wide. The corner lies outside the circle and (100, 10),
        // just under its top, inside it.
        QCOMPARE(qAlpha(artist.pixel(0, 0)), 0);
        QCOMPARE(artist.pixelColor(100, 10), theme::coverflow::placeholder);
        QVERIFY(pictures._art(3, QString(), false, 120, 2).face.cacheKey() != album.cacheKey());
        // A failed image falls back to it.
        const QString bad = QStringLiteral("bad://cover");
        // Called for its effect: it creates the slot and starts the load that will fail. Without
        // it slotOf(4) would have no slot to wait for.
        pictures._art(4, bad, false, 100, 2);
        QTRY_VERIFY(pictures.slotOf(4)->state() == ImageSlot::State::failed);
        QCOMPARE(pictures._art(4, bad, false, 100, 2).face.cacheKey(), album.cacheKey());
        QVERIFY(!pictures._art(4, bad, false, 100, 2).loaded);
    }

    void picturesAreDecodedAtWholeStepsOf128_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("width");
        // Size times ratio, rounded up to a multiple of 128: 487.2 x 1.5 = 730.8 becomes 6 x 128 =
        // 768, and 974.4 becomes 8 x 128 = 1024.
        QTest::newRow("ratio 1.5") << 487.2 << 1.5 << 768;
        QTest::newRow("ratio 2") << 487.2 << 2.0 << 1024;
        QTest::newRow("no ratio counts as 2") << 487.2 << 0.0 << 1024;
        QTest::newRow("at least 128") << 20.0 << 1.0 << 128;
        // 1218 is the side at the largest scale, 487.2 x 2.5. Times 4 it is 4872, which would
        // round up to 4992 without the upper bound.
        QTest::newRow("at most 4096") << 1218.0 << 4.0 << 4096;
    }
    void picturesAreDecodedAtWholeStepsOf128()
    {
        QFETCH(double, size);
        QFETCH(double, ratio);
        QFETCH(int, width);
        QCOMPARE(coverflow::decodeWidth(size, ratio), width);
    }

    void countsAreGroupedByThousands_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1,000";
        // The part after the comma is filled up to three digits: 1005 splits into 1 and 5 and must
        // not read 1,5.
        QTest::newRow("1005") << qint64(1005) << "1,005";
        QTest::newRow("1234") << qint64(1234) << "1,234";
        // The number is split once, into 1234 and 567, so the thousands themselves are not grouped
        // again.
        QTest::newRow("1234567: one comma only") << qint64(1234567) << "1234,567";
    }
    void countsAreGroupedByThousands()
    {
        QFETCH(qint64, number);
        QFETCH(QString, text);
        QCOMPARE(coverflow::_count(number), text);
    }

    void aClickOnATiltedCoverHitsThatCover()
    {
        Flow t;
        t.snapshot->albums = freeze(albums(10));
        t.open();
        QVERIFY(t.shown());
        t.page->_goTo(3);
        // The transforms of the built covers follow the moving position, so points may be taken
        // from them only after the stage has come to rest.
        settle();
        CoverStage* stage = t.page->stage();
        const double d = stage->metrics().side;
        // Near cover 4's outer edge, where cover 5 lies under it.
        const QPointF onFour = *onCover(stage, 4, QPointF(0.8 * d, 0.5 * d));
        QVERIFY(insideColumn(stage, 5, onFour));
        // Both columns contain this point; the cover nearer to the front must win, as it is the
        // one drawn on top.
        QCOMPARE(stage->coverAt(onFour), 4);
        // Past cover 4's outer edge only cover 5 is drawn.
        const QPointF onFive = *onCover(stage, 5, QPointF(0.9 * d, 0.5 * d));
        QVERIFY(!insideColumn(stage, 4, onFive));
        // Inside cover 5's untransformed square, but not on any drawn cover.
        QVERIFY(!stage->coverAt(QPointF(onFive.x(), 2)));

        QTest::mouseClick(stage, Qt::LeftButton, {}, onFour.toPoint());
        // The index changes with the click, while the stage still has to slide there. The
        // direction is 1 towards higher indexes and -1 towards lower ones.
        QCOMPARE(t.page->index(), 4);
        QCOMPARE(t.page->direction(), 1);
        settle();
        const QPointF onSix = *onCover(stage, 6, QPointF(0.9 * d, 0.5 * d));
        QTest::mouseClick(stage, Qt::LeftButton, {}, onSix.toPoint());
        QCOMPARE(t.page->index(), 6);
        settle();
        // A click on the front cover does nothing; one on a left cover goes back.
        QTest::mouseClick(stage, Qt::LeftButton, {}, onCover(stage, 6, QPointF(d / 2, d / 2))->toPoint());
        QCOMPARE(t.page->index(), 6);
        QTest::mouseClick(stage, Qt::LeftButton, {}, onCover(stage, 5, QPointF(0.1 * d, 0.5 * d))->toPoint());
        QCOMPARE(t.page->index(), 5);
        QCOMPARE(t.page->direction(), -1);
    }

    void keysMoveOneCoverAndStopAtTheEnds_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("index");
        QTest::newRow("right") << 0 << QList<int>{Qt::Key_Right} << 1;
        QTest::newRow("right three times") << 0 << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << 3;
        QTest::newRow("left") << 5 << QList<int>{Qt::Key_Left} << 4;
        // Ten albums have the indexes 0 to 9. A key at either end is ignored instead of wrapping
        // round to the other side.
        QTest::newRow("left at the first") << 0 << QList<int>{Qt::Key_Left} << 0;
        QTest::newRow("right at the last") << 9 << QList<int>{Qt::Key_Right, Qt::Key_Right} << 9;
    }
    void keysMoveOneCoverAndStopAtTheEnds()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, keys);
        QFETCH(int, index);
        Flow t;
        t.snapshot->albums = freeze(albums(10));
        t.open();
        t.page->_goTo(start);
        settle();
        for (int key : keys) {
            QTest::keyClick(t.page, Qt::Key(key));
            // One frame between keys, so the next key meets a stage still in motion. Three presses
            // must add up to three covers, counted from the target and not from where the stage
            // has got to.
            clock_.advance(16);
        }
        QCOMPARE(t.page->index(), index);
        if (index == start) QCOMPARE(t.page->position(), double(start));  // nothing moves
        settle();
        QCOMPARE(t.page->position(), double(index));
        QCOMPARE(t.page->floor()->title(), QStringLiteral("Album %1").arg(index));
    }

    void theWheelMovesOneCoverPerEvent_data()
    {
        QTest::addColumn<QPoint>("pixels");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<int>("index");
        // Each row starts on cover 3. Turning down or to the right reports negative values and
        // goes to the next cover, 4; turning up goes back to 2.
        QTest::newRow("a notch down") << QPoint() << QPoint(0, -120) << 4;
        QTest::newRow("a notch up") << QPoint() << QPoint(0, 120) << 2;
        QTest::newRow("a small scroll moves nothing") << QPoint(0, -4) << QPoint(0, -8) << 3;
        QTest::newRow("sideways wins when larger") << QPoint(-30, 10) << QPoint(-60, 20) << 4;
        // The two axes disagree here: read sideways the event would lead to 4, read vertically to
        // 2. With equal amounts the vertical one decides.
        QTest::newRow("a tie goes vertical") << QPoint(-10, 10) << QPoint(-20, 20) << 2;
    }
    void theWheelMovesOneCoverPerEvent()
    {
        QFETCH(QPoint, pixels);
        QFETCH(QPoint, angle);
        QFETCH(int, index);
        Flow t;
        t.snapshot->albums = freeze(albums(10));
        t.open();
        t.page->_goTo(3);
        settle();
        wheel(t.page->stage(), t.page->stage()->rect().center(), pixels, angle);
        QCOMPARE(t.page->index(), index);
    }

    void aDragMovesTheStageAndSettlesOnAWholeCover_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<double>("during");
        QTest::addColumn<int>("index");
        // 120 px a cover at scale 1; a pause before the release is no fling.
        QTest::newRow("slowly three covers left") << 0 << -24 << 15 << 16 << 3.0 << 3;
        QTest::newRow("slowly back") << 5 << 24 << 10 << 16 << 3.0 << 3;
        // The 240 px themselves lead from 2 to 4. At 24 px every 8 ms the stage is still fast when
        // let go, and the speed carries it on to 8.
        QTest::newRow("a fling goes further") << 2 << -24 << 10 << 8 << 4.0 << 8;
        // 200 px would lead 1.67 covers past the end. The position stops at -0.4 while the button
        // is held and returns to cover 0 after the release.
        QTest::newRow("past the first by at most 0.4") << 0 << 20 << 10 << 16 << -0.4 << 0;
        QTest::newRow("past the last by at most 0.4") << 9 << -20 << 10 << 16 << 9.4 << 9;
    }
    void aDragMovesTheStageAndSettlesOnAWholeCover()
    {
        QFETCH(int, start);
        QFETCH(int, dx);
        QFETCH(int, count);
        QFETCH(int, stepMs);
        QFETCH(double, during);
        QFETCH(int, index);
        // The shorter step marks the fling row. It is released straight after its last move, so
        // the speed still counts.
        const bool fling = stepMs < 16;
        Flow t;
        t.snapshot->albums = freeze(albums(10));
        t.open();
        t.page->_goTo(start);
        settle();
        CoverStage* stage = t.page->stage();
        QPointF at(stage->width() / 2.0, stage->height() / 3.0);
        send(stage, QEvent::MouseButtonPress, at, Qt::LeftButton);
        for (int i = 0; i < count; ++i) {
            clock_.advance(stepMs);
            at += QPointF(dx, 0);
            send(stage, QEvent::MouseMove, at, Qt::LeftButton);
        }
        // Set for as long as the drag lasts. position() follows it until the release, then the
        // slide to the whole cover takes over.
        QVERIFY(t.page->dragPosition());
        QVERIFY2(near(t.page->position(), during, 1e-9), qPrintable(QString::number(t.page->position())));
        if (!fling) clock_.advance(120);
        // The released button is no longer held, so buttons is empty. The index is final at once,
        // before the stage has moved.
        send(stage, QEvent::MouseButtonRelease, at, Qt::NoButton);
        QCOMPARE(t.page->index(), index);
        QVERIFY(!t.page->dragPosition());
        settle();
        QCOMPARE(t.page->position(), double(index));
    }

    void enterOpensTheItemsPageAndEscapeGoesBack()
    {
        Flow t;
        t.snapshot->albums = freeze(albums(4));
        t.snapshot->tracks = freeze(t.tracks(3));
        // Visited first so that the history has a page below the cover flow, the one that Escape
        // must lead back to at the end.
        t.f->go(QStringLiteral("/library/albums"));
        t.open();
        // No settle() here: Enter has to open the cover that was chosen, not the one the stage is
        // just passing.
        t.page->_goTo(2);
        QTest::keyClick(t.page, Qt::Key_Return);
        QCOMPARE(t.f->path(), AppState::albumRoute(QStringLiteral("@demo/a2")));
        t.f->back();
        QCOMPARE(t.f->path(), QStringLiteral("/coverflow/albums"));

        // A song has no page: Enter does nothing.
        QTest::mouseClick(t.page->pills()[coverflow::songs], Qt::LeftButton);
        QCOMPARE(t.page->tab(), int(coverflow::songs));
        // Key_Enter is the one on the number pad and Key_Return, used above, the main one. Both
        // are meant to open an item.
        QTest::keyClick(t.page, Qt::Key_Enter);
        QCOMPARE(t.f->path(), QStringLiteral("/coverflow/albums"));

        QTest::keyClick(t.page, Qt::Key_Escape);
        QCOMPARE(t.f->path(), QStringLiteral("/library/albums"));
    }

    void theStageStartsOnWhatPlaysInEveryTab()
    {
        Flow t(QStringLiteral("playlists"));
        const QList<data::Track> tracks = t.tracks(8);
        t.snapshot->tracks = freeze(tracks);
        t.snapshot->albums = freeze(albums(8));
        t.snapshot->playlists = freeze(QList<Playlist>{playlist(0), playlist(1), playlist(2), playlist(3)});
        // Started from playlist 2, playing track 5 (on "Album 5" by "Artist 5").
        t.f->playList(tracks, QStringLiteral("playlist:demo/p2"), {}, std::nullopt, 5);
        t.open();
        QCOMPARE(t.page->tab(), int(coverflow::playlists));
        QCOMPARE(t.page->index(), 2);
        // Read without settling: the stage has to start on the item and not slide there from the
        // first cover.
        QCOMPARE(t.page->position(), 2.0);

        // The route stays; each tab starts on its own playing item.
        QTest::mouseClick(t.page->pills()[coverflow::albums], Qt::LeftButton);
        QCOMPARE(t.page->tab(), int(coverflow::albums));
        QCOMPARE(t.page->index(), 5);  // name and leading artists match
        QCOMPARE(t.page->position(), 5.0);
        // Changing the tab is no movement along the row, so it has no direction.
        QCOMPARE(t.page->direction(), 0);
        QTest::mouseClick(t.page->pills()[coverflow::songs], Qt::LeftButton);
        QCOMPARE(t.page->index(), 5);
        // Moves away in the songs tab before changing back, to show that the playlists tab finds
        // its place from what plays and not from the last index.
        t.page->_goTo(1);
        QTest::mouseClick(t.page->pills()[coverflow::playlists], Qt::LeftButton);
        QCOMPARE(t.page->index(), 2);
        QCOMPARE(t.f->path(), QStringLiteral("/coverflow/playlists"));
        QVERIFY(t.page->pills()[coverflow::playlists]->selected());
        QVERIFY(!t.page->pills()[coverflow::songs]->selected());

        // A tab name outside the list opens the songs.
        Flow other(QStringLiteral("genres"));
        other.snapshot->albums = freeze(albums(3));
        other.open();
        QCOMPARE(other.page->tab(), int(coverflow::songs));
    }

    void theSongsTabFollowsThePlayingTrack()
    {
        Flow t(QStringLiteral("songs"));
        const QList<data::Track> tracks = t.tracks(6);
        t.snapshot->tracks = freeze(tracks);
        t.snapshot->albums = freeze(albums(6));
        t.f->playList(tracks, QStringLiteral("library"), {}, std::nullopt, 1);
        t.open();
        QCOMPARE(t.page->index(), 1);
        t.f->playQueueAt(4);
        // The page learns of the new track through the event loop, so the index is waited for.
        QTRY_COMPARE(t.page->index(), 4);
        QCOMPARE(t.page->direction(), 1);
        // The caption comes in from the right.
        clock_.advance(16);
        const QList<motion::KeyedSwitcher::Shown> shown = t.page->floor()->caption().shown(QSizeF(1560, 200));
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.last().current);
        QVERIFY(shown.last().look.offset.x() > 0);
        QVERIFY(shown.first().look.offset.x() < 0);
        settle();
        QCOMPARE(t.page->position(), 4.0);
        t.f->playQueueAt(2);
        QTRY_COMPARE(t.page->index(), 2);
        QCOMPARE(t.page->direction(), -1);

        // The albums tab stays where it is.
        QTest::mouseClick(t.page->pills()[coverflow::albums], Qt::LeftButton);
        const int before = t.page->index();
        t.f->playQueueAt(5);
        // Run twice, so that work which the first round posts also gets its turn before the test
        // concludes that nothing moved.
        QApplication::processEvents();
        QApplication::processEvents();
        QCOMPARE(t.page->index(), before);
    }

    void aDoubleClickAndTheHoverButtonPlay()
    {
        Flow t(QStringLiteral("songs"));
        const QList<data::Track> tracks = t.tracks(5);
        t.snapshot->tracks = freeze(tracks);
        t.open();
        QVERIFY(t.shown());
        t.page->_goTo(2);
        settle();
        CoverStage* stage = t.page->stage();
        const double d = stage->metrics().side;
        const QPoint middle = onCover(stage, 2, QPointF(d / 2, d / 2))->toPoint();

        // A double click on a side cover does not play it.
        QTest::mouseDClick(stage, Qt::LeftButton, {}, onCover(stage, 3, QPointF(0.5 * d, 0.5 * d))->toPoint());
        QVERIFY(!t.f->hasQueue());
        settle();
        t.page->_goTo(2);
        settle();
        QTest::mouseDClick(stage, Qt::LeftButton, {}, middle);
        QTRY_VERIFY(t.f->hasQueue());
        QCOMPARE(t.f->track().key(), tracks[2].key());
        QCOMPARE(t.f->from(), QStringLiteral("library"));

        // The pointer on the front cover shows the play button, now a pause.
        send(stage, QEvent::MouseMove, QPointF(middle) + QPointF(0, d / 3), Qt::NoButton);
        QVERIFY(stage->hovered());
        settle(300);
        coverflow::CoverPlayButton* play = stage->playButton();
        QVERIFY(play->isVisible());
        // While the layer is out of sight clicks must pass through it to the cover. Once shown, it
        // has to take them itself.
        QVERIFY(!play->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTRY_COMPARE(play->icon(), QStringLiteral("pause"));
        QCOMPARE(play->tooltip(), l10n::L().actionPause());
        const QImage seen = t.window.grab().toImage();
        const QPoint disc = stage->mapTo(&t.window, middle);
        // 25 px under the centre, to read the disc's fill and not the icon drawn on it.
        QCOMPARE(seen.pixelColor(disc + QPoint(0, 25)), theme::coverflow::playFill);
        // Clicking it toggles the playing item.
        const bool playing = t.f->playing();
        QTest::mouseClick(play, Qt::LeftButton, {}, play->mapFrom(stage, middle));
        QCOMPARE(t.f->playing(), !playing);
        QCOMPARE(t.f->track().key(), tracks[2].key());

        // Leaving the cover hides the layer.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(stage, &leave);
        QVERIFY(!stage->hovered());
        settle(300);
        QVERIFY(!play->isVisible());
    }

    void anEmptyTabSaysWhy_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("count");
        QTest::newRow("empty") << "empty" << l10n::L().libraryNoAlbums() << "0";
        // While loading the number isn't known yet, so the pill shows dots, where an empty or
        // failed tab shows 0.
        QTest::newRow("loading") << "loading" << l10n::L().stateLoading() << "…";
        QTest::newRow("failed") << "failed" << l10n::L().stateLoadFailed() << "0";
        QTest::newRow("scanning: nothing") << "scanning" << QString() << "0";
    }
    void anEmptyTabSaysWhy()
    {
        QFETCH(QString, state);
        QFETCH(QString, title);
        QFETCH(QString, count);
        Flow t;
        // These states are set up before open(), so the page meets them when it is built and needs
        // no later notice.
        if (state == QLatin1String("loading")) t.snapshot->loading.insert(SourceLibrary::kAlbums);
        if (state == QLatin1String("failed"))
            t.snapshot->errors.insert(SourceLibrary::kAlbums,
                                      std::make_exception_ptr(SourceError(SourceErrorKind::failed, "down")));
        if (state == QLatin1String("scanning")) t.in().scanning = true;
        t.open();
        QVERIFY(t.shown());
        QCOMPARE(t.page->pills()[coverflow::albums]->count(), count);
        QVERIFY(t.page->stage()->built().isEmpty());
        QVERIFY(!t.page->current());
        QWidget* empty = t.page->emptyView();
        // While a scan runs nothing is said at all: the missing view is the expected result, and
        // the remaining checks would have no widget to look at.
        if (title.isEmpty()) {
            QVERIFY(!empty);
            return;
        }
        QVERIFY(empty);
        QVERIFY(empty->isVisible());
        if (auto* message = qobject_cast<EmptyMessage*>(empty)) {
            QCOMPARE(message->title(), title);
            QVERIFY(message->onCover());
            if (state == QLatin1String("failed")) {
                QCOMPARE(message->actionWidgets().size(), 1);
                auto* retry = qobject_cast<Btn*>(message->actionWidgets().first());
                QCOMPARE(retry->label(), l10n::L().actionRetry());
                // Retry has to put another library object into the state. Comparing pointers shows
                // that without waiting for the new load to end.
                const auto before = t.f->library();
                QTest::mouseClick(retry, Qt::LeftButton);
                QVERIFY(t.f->library() != before);
            }
        } else {
            // A view of another kind is accepted for the loading state alone. For the others an
            // unexpected widget fails here.
            QCOMPARE(state, QStringLiteral("loading"));
        }
        // The empty message stands a little above the middle, 40 px from the sides.
        QCOMPARE(empty->geometry().left(), CoverflowPage::kEmptyInset);
        QVERIFY(empty->geometry().center().y() < t.page->height() / 2);
    }

    void pillsCountEveryTab()
    {
        Flow t(QStringLiteral("songs"));
        t.snapshot->tracks = freeze(t.tracks(1000));
        t.snapshot->albums = freeze(albums(3));
        t.open();
        QStringList counts;
        for (const CoverPill* pill : t.page->pills()) counts << *pill->count();
        // In the order of the pills, songs first and then albums. The 1000 tracks reach the pill
        // with their comma, and the two tabs without data count 0 instead of staying blank.
        QCOMPARE(counts, (QStringList{"1,000", "3", "0", "0"}));
        QCOMPARE(t.page->pills()[coverflow::songs]->label(), l10n::L().tabSongs());
    }

    void artistsWithoutAPictureBorrowOneFromTheirPage()
    {
        Flow t(QStringLiteral("artists"));
        auto source = std::make_shared<ArtistSource>();
        t.in().sources.add(source);
        t.in()._sourceId = QStringLiteral("pics");
        t.in()._libraries.insert(QStringLiteral("pics"), t.snapshot);
        // ownImage tells whether the picture is the artist's own. If not, imageUrl is a borrowed
        // one, which the page tries to replace with the picture from the artist's page.
        const auto artist = [](QString id, bool own) {
            LibraryArtist a;
            a.id = id;
            a.name = QStringLiteral("Name ") + id;
            a.imageUrl = QStringLiteral("mem://borrowed/") + id;
            a.ownImage = own;
            return a;
        };
        t.snapshot->artists = freeze(
            QList<LibraryArtist>{artist("ok", false), artist("fail", false), artist("own", true), artist("", false)});
        t.open();
        QVERIFY(t.shown());
        const QList<coverflow::Item> items = t.page->items();
        QTRY_COMPARE(t.page->_coverOf(items[0]), QStringLiteral("mem://artist/ok"));
        // The failed lookup counts as well, which makes two. After it the artist keeps the
        // borrowed picture it came with.
        QTRY_COMPARE(t.page->artistLookups(), 2);
        QCOMPARE(t.page->_coverOf(items[1]), QStringLiteral("mem://borrowed/fail"));
        QCOMPARE(t.page->_coverOf(items[2]), QStringLiteral("mem://borrowed/own"));
        QCOMPARE(t.page->_coverOf(items[3]), QStringLiteral("mem://borrowed/"));
        settle();
        // Moving along the row builds covers anew and so gives the page a reason to ask again,
        // which the check after it rules out.
        t.page->_goTo(3);
        settle();
        // Each artist was asked once: a failure is not asked again.
        QCOMPARE(source->asked, (QStringList{"ok", "fail"}));

        // A source without artist pages is never asked.
        Flow plain(QStringLiteral("artists"));
        plain.in()._sourceId = QStringLiteral("pics");
        plain.in().sources.add(std::make_shared<ArtistSource>());
        plain.in()._libraries.insert(QStringLiteral("pics"), plain.snapshot);
        plain.snapshot->artists = t.snapshot->artists;
        // Taken away before open(), as the page decides by the source's operations whether to look
        // anything up. The cast holds because the source was added as an ArtistSource a few lines
        // above.
        std::static_pointer_cast<ArtistSource>(plain.f->sources()[QStringLiteral("pics")])
            ->operations.remove(QStringLiteral("artist"));
        plain.open();
        QCOMPARE(plain.page->_coverOf(plain.page->items()[0]), QStringLiteral("mem://borrowed/ok"));
        QApplication::processEvents();
        QCOMPARE(plain.page->artistLookups(), 0);
    }

    // Between two covers both turn, each drawn through its own perspective
    // off the painting thread and laid in place with its shade.
    void turningCoversShowTheirPictures()
    {
        Flow t;
        t.snapshot->albums = freeze(albums(6));
        t.open();
        QVERIFY(t.shown());
        CoverStage* stage = t.page->stage();
        // Set on the stage directly, without a slide. Cover 2 is then 0.3 to the left and cover 3
        // is 0.7 to the right, so both are less than one cover away and still turning.
        stage->setPosition(2.3);
        QTRY_VERIFY(stage->pictures().showsImage(2) && stage->pictures().showsImage(3));
        const double d = stage->metrics().side;
        const QImage seen = t.window.grab().toImage();
        for (const int index : {2, 3}) {
            const CoverLook look = CoverLook::at(index - 2.3, stage->metrics());
            QVERIFY(look.angle > 0 && look.distance < 1);
            const QColor colour = drawn(flowAlbum(index).imageUrl, 1).pixelColor(0, 0);
            const QPoint at = stage->mapTo(&t.window, onCover(stage, index, QPointF(0.5 * d, 0.3 * d))->toPoint());
            const QColor pixel = seen.pixelColor(at);
            // The shade is black laid over the picture, so each channel keeps 1 - shade of its
            // value: at a distance of 0.7 the shade is 0.056 and 200 becomes about 189.
            const auto dimmed = [&](int c) { return c * (1 - look.shade); };
            QVERIFY2(std::abs(pixel.red() - dimmed(colour.red())) <= 4 &&
                         std::abs(pixel.green() - dimmed(colour.green())) <= 4 &&
                         std::abs(pixel.blue() - dimmed(colour.blue())) <= 4,
                     qPrintable(QStringLiteral("cover %1: %2 for %3").arg(index).arg(pixel.name(), colour.name())));
        }
    }

    // Below the wash the page is black down to its bottom edge, whether the
    // floor lays the black under its fade or (hidden) leaves it to the page.
    void thePageIsBlackBelowTheWash_data()
    {
        QTest::addColumn<bool>("floorShown");
        QTest::newRow("with the floor") << true;
        QTest::newRow("without the floor") << false;
    }
    void thePageIsBlackBelowTheWash()
    {
        QFETCH(bool, floorShown);
        Flow t;
        t.snapshot->albums = freeze(albums(3));
        t.open();
        QVERIFY(t.shown());
        auto* floor = t.page->findChild<coverflow::StageFloor*>();
        QVERIFY(floor);
        floor->setVisible(floorShown);
        const double blackTop = t.page->stage()->metrics().blackTop;
        const QImage seen = t.page->grab().toImage();
        // The points below are page coordinates used as pixel coordinates, which holds at a ratio
        // of 1 only.
        QCOMPARE(seen.devicePixelRatio(), 1.0);
        // The caption stands in the middle when the floor shows.
        QList<int> columns{0, seen.width() - 1};
        if (!floorShown) columns << seen.width() / 2;
        // The first row lies surely below the edge, even where it falls between two pixels: for
        // 695.16 it is 696 + 1 = 697. The other is the very last row.
        for (const int y : {int(std::ceil(blackTop)) + 1, seen.height() - 1})
            for (const int x : columns)
                QVERIFY2(seen.pixelColor(x, y) == theme::coverflow::stage,
                         qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(seen.pixelColor(x, y).name())));
    }

    void aCaptionLandsWhereItsWholeLineWould_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("shift");
        QTest::addColumn<QString>("title");
        QTest::newRow("ratio 1") << 1.0 << 0.0 << QStringLiteral("Low Tide Letters");
        // A shift of 0.3 at ratio 2 is 0.6 of a device pixel, so the caption doesn't start on a
        // whole pixel. An implementation that rounds differently from the reference below shows up
        // here.
        QTest::newRow("ratio 2, between px") << 2.0 << 0.3 << QStringLiteral("Low Tide Letters");
        // 240 characters are far more than the one line can hold, so the title has to be cut in
        // the same place both ways.
        QTest::newRow("ratio 1.5, a long title") << 1.5 << 0.7 << QString(QStringLiteral("Tides ")).repeated(40);
        QTest::newRow("no title, only the subtitle") << 2.0 << 0.0 << QString();
    }

    void aCaptionLandsWhereItsWholeLineWould()
    {
        QFETCH(double, ratio);
        QFETCH(double, shift);
        QFETCH(QString, title);
        const QString subtitle = QStringLiteral("The Quiet Tides");
        const QSize size(1280, 900);
        const coverflow::StageMetrics m = coverflow::StageMetrics::from(size.width(), size.height());
        // Renders a floor at the given ratio and shift. Both the floor under test and the bare one
        // go through it, so they differ by the caption alone. The empty flags leave out the
        // window's background and child widgets.
        const auto render = [&](coverflow::StageFloor& floor) {
            floor.resize(size);
            floor.setMetrics(m);
            QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.translate(shift, 0);
            floor.render(&p, QPoint(), QRegion(), QWidget::RenderFlags());
            return image;
        };
        coverflow::StageFloor floor;
        floor.showCaption(QStringLiteral("a"), title, subtitle, 0, false);
        const QImage seen = render(floor);

        // The floor without its caption, then the caption's texts drawn
        // across the caption's whole width over it.
        coverflow::StageFloor bare;
        QImage expected = render(bare);
        // The caption is centred in this width, so the reference must use the same inset on both
        // sides, or each line would shift.
        const double width = size.width() - 2 * coverflow::StageFloor::kTitleInset;
        const theme::Tx head = theme::tx(title, 30, theme::Ts().w(900).f(theme::F::wide).c(theme::coverflow::title),
                                         theme::TxOptions(1, Qt::AlignHCenter));
        const theme::Tx sub = theme::tx(subtitle, 15, theme::Ts().w(600).c(theme::wa(theme::coverflow::subtitleAlpha)),
                                        theme::TxOptions(1, Qt::AlignHCenter));
        const double height = head.lineHeight() + coverflow::StageFloor::kTitleGap + sub.lineHeight();
        // Rounded up, so that a fraction of a pixel at the right or lower edge isn't cut off. The
        // ratio is set on the pixmap before painting so that the text is drawn at full sharpness.
        QPixmap whole(QSize(int(std::ceil(width * ratio)), int(std::ceil(height * ratio))));
        whole.setDevicePixelRatio(ratio);
        whole.fill(Qt::transparent);
        {
            QPainter q(&whole);
            q.setRenderHint(QPainter::Antialiasing);
            head.paint(q, QRectF(0, 0, width, head.lineHeight()));
            sub.paint(q, QRectF(0, head.lineHeight() + coverflow::StageFloor::kTitleGap, width, sub.lineHeight()));
        }
        {
            QPainter p(&expected);
            // The same shift as in render(), so that the pixmap falls on the same fraction of a
            // pixel as the caption.
            p.translate(shift, 0);
            p.setRenderHint(QPainter::Antialiasing);
            p.drawPixmap(QPointF(coverflow::StageFloor::kTitleInset, m.titleTop), whole);
        }
        // Comes first because the comparison below would also hold if neither image had any text.
        QVERIFY(seen != render(bare));
        QCOMPARE(seen, expected);
    }

    void aPictureThatFailsShowsThePlaceholder()
    {
        Flow t;
        data::Album broken = flowAlbum(0);
        // The prefix that makes the loader from init() throw.
        broken.imageUrl = QStringLiteral("bad://cover");
        t.snapshot->albums = freeze(QList<data::Album>{broken, flowAlbum(1)});
        t.open();
        QVERIFY(t.shown());
        CoverStage* stage = t.page->stage();
        // The slot is null until the stage has asked for the picture, so it is tested before its
        // state is read, on each poll.
        QTRY_VERIFY(stage->pictures().slotOf(0) && stage->pictures().slotOf(0)->state() == ImageSlot::State::failed);
        QTRY_VERIFY(stage->pictures().slotOf(1) && stage->pictures().slotOf(1)->state() == ImageSlot::State::loaded);
        // A loaded image is made ready off the frame, then shown.
        QTRY_VERIFY(stage->pictures().showsImage(1));
        const double d = stage->metrics().side;
        const QImage seen = t.window.grab().toImage();
        // Cover 0 is the front one and has no shade, so the placeholder's colour must come out
        // exactly.
        const QPoint corner = stage->mapTo(&t.window, onCover(stage, 0, QPointF(0.1 * d, 0.1 * d))->toPoint());
        QCOMPARE(seen.pixelColor(corner), theme::coverflow::placeholder);
        // The loaded neighbour shows its picture (darkened by its shade).
        const QPoint side = stage->mapTo(&t.window, onCover(stage, 1, QPointF(0.5 * d, 0.2 * d))->toPoint());
        // Black laid over a colour lowers its channels in proportion and leaves the HSV saturation
        // about as it was, 200 from drawn(). So the check needs no knowledge of the shade.
        QVERIFY(seen.pixelColor(side).hsvSaturation() > 100);
    }
};

QTEST_MAIN(TestCoverflow)
#include "tst_coverflow.moc"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "covers/cover_color.h"
#include "covers/cover_palette.h"
#include "l10n/l10n.h"
#include "pages/common/notice.h"
#include "pages/library/album_order.h"
#include "pages/library/album_shelf.h"
#include "pages/library/albums_body.h"
#include "pages/library/empty_state.h"
#include "pages/library/pixel_pool.h"
#include "pages/library/shelf_item.h"
#include "pages/library/spine_picture.h"
#include "pages/library/theme_shelf_tokens.h"
#include "pages/library/timeline.h"
#include "state/source_library.h"
#include "support/app_state_test_access.h"
#include "support/player_fixture.h"
#include "support/pointer.h"
#include "support/step_recorder.h"
#include "support/view_fixture.h"
#include "ui/image_service.h"
#include "ui/menu.h"
#include "ui/motion.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"
#include "ui/theme_tokens.h"

// The albums tab: the shelf follows the session's order and focused album,
// moves one album per arrow key or scroll event, follows a drag and settles
// where the release sends it, jumps from the timeline, opens and plays the
// face-out album, and shows only the albums in view, drawn from pictures
// that are made again when what they show changes.

using library::AlbumsBody;
using library::ShelfItem;

namespace {

// A spine of 48 px, and the spring's length with room to spare.
constexpr double kSpine = 48;
constexpr int kSettleMs = 700;

data::Album shelfAlbum(const QString& id, const QString& name, const QString& released = {}, qint64 year = 0)
{
    data::Album a;
    a.id = id;
    a.name = name;
    a.artists = QStringLiteral("Artist of ") + name;
    a.year = year;
    a.spineWidth = kSpine;
    if (!released.isEmpty()) a = a.withReleased(QDateTime(QDate::fromString(released, Qt::ISODate), QTime(12, 0)));
    return a;
}

// n albums "a0" … released one a month, the first the latest.
QList<data::Album> monthly(int n)
{
    QList<data::Album> albums;
    const QDate first(2024, 12, 1);
    for (int i = 0; i < n; ++i)
        albums << shelfAlbum(QStringLiteral("a%1").arg(i), QStringLiteral("Album %1").arg(i),
                             first.addMonths(-i).toString(Qt::ISODate));
    return albums;
}

QStringList idsOf(const QList<data::Album>& albums)
{
    QStringList ids;
    for (const auto& a : albums) ids << a.id;
    return ids;
}

// A body over a library of the given albums in a window of the size.
struct ShelfUnderTest {
    ShelfUnderTest(const QList<data::Album>& albums, const QString& focused = {}, int sort = library::kSortReleased,
                   QSize size = QSize(1000, 760), bool show = true)
    {
        AppStateTestAccess in = internals(*f);
        in._sourceId = QStringLiteral("demo");
        auto snapshot = std::make_shared<SourceLibrary>(QDateTime::currentDateTimeUtc());
        snapshot->albums = freeze(albums);
        in._libraries.insert(QStringLiteral("demo"), snapshot);
        f->update([&](SessionFields& session) {
            session.focusedAlbum = focused;
            session.albumSort = sort;
        });
        window.resize(size);
        body = new AlbumsBody(*f, &window);
        body->setGeometry(QRect(QPoint(), size));
        if (show) window.show();
    }

    bool shown()
    {
        if (!QTest::qWaitForWindowExposed(&window)) return false;
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    QWindow* handle() { return window.windowHandle(); }
    // The middle of the shelf area, in the window.
    QPoint shelfMiddle() const { return body->shelf()->geometry().center(); }
    QString keyAt(int index) const { return body->albums().value(index).id; }

    PlayerFixture f;
    QWidget window;
    AlbumsBody* body;
};

struct Move {
    int dx = 0;
    int ms = 0;
};
using Moves = QList<Move>;

// Steps of `dx` px, `ms` apart.
Moves steps(int count, int dx, int ms)
{
    Moves moves;
    for (int i = 0; i < count; ++i) moves << Move{dx, ms};
    return moves;
}

void wheel(QWidget& window, QPoint at, QPoint pixels, QPoint angle)
{
    QWheelEvent event(at, window.mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // As the platform delivers it (sendEvent would make it a synthetic one):
    // to the widget under the pointer, and on to its parents while they
    // ignore it.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(window.windowHandle(), &event);
}

bool near(double a, double b, double tolerance = 1e-6) { return std::abs(a - b) <= tolerance; }

// What the albums draw from the pictures they keep.
constexpr double kPicturesSpine = 48;
constexpr int kPicturesSettleMs = 1200;

// Covers of one colour each: "mem://<rgb hex>/<anything>".
QColor coverColourOf(const QString& url)
{
    return theme::rgba(0xFF000000u | url.section(u'/', 2, 2).toUInt(nullptr, 16));
}

void drawCoversOfTheirColour()
{
    ImageService::instance().setLoader([](QString url, int width) -> QCoro::Task<QImage> {
        QImage image(width, width, QImage::Format_ARGB32_Premultiplied);
        image.fill(coverColourOf(url));
        co_return image;
    });
}

QList<data::Album> picturesLibrary(int n, const QString& cover)
{
    QList<data::Album> albums;
    const QDate first(2024, 12, 1);
    for (int i = 0; i < n; ++i) {
        data::Album a;
        a.id = QStringLiteral("p%1").arg(i);
        a.name = QStringLiteral("Pictured album %1").arg(i);
        a.artists = QStringLiteral("Someone");
        a.spineWidth = kPicturesSpine;
        a.imageUrl = QStringLiteral("mem://%1/%2").arg(cover).arg(i);
        a = a.withReleased(QDateTime(first.addMonths(-i), QTime(12, 0)));
        albums << a;
    }
    return albums;
}

int colourDistance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

struct ShelfPicturesFixture {
    explicit ShelfPicturesFixture(const QList<data::Album>& albums, int focused)
    {
        AppStateTestAccess in = internals(*f);
        in._sourceId = QStringLiteral("demo");
        auto snapshot = std::make_shared<SourceLibrary>(QDateTime::currentDateTimeUtc());
        snapshot->albums = freeze(albums);
        in._libraries.insert(QStringLiteral("demo"), snapshot);
        f->update([&](SessionFields& session) { session.focusedAlbum = albums[focused].id; });
        window.resize(1000, 760);
        body = new AlbumsBody(*f, &window);
        body->setGeometry(window.rect());
        window.show();
    }

    // The colour at a point of an item, in the item's px.
    QColor colourIn(const QImage& shot, ShelfItem* item, QPointF at) const
    {
        const QPoint p = item->mapTo(&window, at.toPoint());
        return shot.pixelColor(p);
    }
    // Whether the column down the middle of a spine shows anything but its tone.
    bool spineHasText(const QImage& shot, ShelfItem* item) const
    {
        const QColor tone = item->palette().tone;
        const double middle = item->boxInWidget().left() + kPicturesSpine / 2;
        for (int y = 20; y < 300; ++y)
            if (colourDistance(colourIn(shot, item, QPointF(middle, y)), tone) > 60) return true;
        return false;
    }

    PlayerFixture f;
    QWidget window;
    AlbumsBody* body;
};

}  // namespace

Q_DECLARE_METATYPE(Moves)

class TestAlbumsBody : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }
    void init() { motion::setClock(&clock_); }
    void cleanup()
    {
        menu::closeMenu();
        ImageService::instance().setLoader({});
        motion::setClock(nullptr);
    }

    void startsOnTheFocusedAlbumInTheSessionsOrder_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("current");
        // Library order: b, A (released the same day), c (undated), d (year
        // only), e (undated), f (no title).
        QTest::newRow("title order, ignoring case") << 0 << "d" << QStringList{"f", "A", "b", "d", "e", "c"} << 3;
        QTest::newRow("release order: latest first, undated after in library order")
            << 1 << "e" << QStringList{"f", "d", "b", "A", "c", "e"} << 5;
        QTest::newRow("any other index sorts by release") << 7 << "f" << QStringList{"f", "d", "b", "A", "c", "e"} << 0;
        QTest::newRow("an unknown key shows the first album")
            << 1 << "gone" << QStringList{"f", "d", "b", "A", "c", "e"} << 0;
    }
    void startsOnTheFocusedAlbumInTheSessionsOrder()
    {
        QFETCH(int, sort);
        QFETCH(QString, focused);
        QFETCH(QStringList, order);
        QFETCH(int, current);
        ShelfUnderTest t(
            {shelfAlbum("b", "beta", "2019-05-01"), shelfAlbum("A", "Alpha", "2019-05-01"), shelfAlbum("c", "Gamma"),
             shelfAlbum("d", "delta", {}, 2021), shelfAlbum("e", "epsilon"), shelfAlbum("f", "", "2023-01-30")},
            focused, sort);
        QVERIFY(t.shown());
        QCOMPARE(idsOf(t.body->albums()), order);
        // No spring on entering: the shelf stands on its album at once.
        QCOMPARE(t.body->currentIndex(), current);
        QCOMPARE(t.body->position(), double(current));
        QVERIFY(t.body->settled());
        ShelfItem* faceOut = t.body->shelf()->itemAt(current);
        QVERIFY(faceOut);
        QCOMPARE(faceOut->focusValue(), 1.0);
        QVERIFY(qAbs(faceOut->geometry().center().x() - t.body->width() / 2) <= 1);
        // Showing the first album for a key it does not know leaves the key alone.
        QCOMPARE(t.f->focusedAlbum(), focused);
        QVERIFY(t.body->hasFocus());
    }

    void theReleaseOrderIsWhereEveryRunStarts()
    {
        PlayerFixture f;
        QCOMPARE(f->albumSort(), library::kSortReleased);
    }

    void arrowKeysMoveOneAlbumAndEnterOpensIt_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("handled");
        using K = QList<int>;
        QTest::newRow("right to the next") << 5 << 0 << K{Qt::Key_Right} << 1 << true;
        QTest::newRow("left to the previous") << 5 << 3 << K{Qt::Key_Left} << 2 << true;
        QTest::newRow("held right: one album a repeat")
            << 5 << 0 << K{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << 3 << true;
        QTest::newRow("left at the first stays") << 5 << 0 << K{Qt::Key_Left} << 0 << true;
        QTest::newRow("right at the last stays") << 5 << 4 << K{Qt::Key_Right} << 4 << true;
        QTest::newRow("one album stays") << 1 << 0 << K{Qt::Key_Right, Qt::Key_Left} << 0 << true;
        QTest::newRow("other keys are left to others") << 5 << 2 << K{Qt::Key_Up, Qt::Key_Space} << 2 << false;
    }
    void arrowKeysMoveOneAlbumAndEnterOpensIt()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(QList<int>, keys);
        QFETCH(int, expected);
        QFETCH(bool, handled);
        const QList<data::Album> albums = monthly(count);
        ShelfUnderTest t(albums, albums[start].id);
        QVERIFY(t.shown());
        QVERIFY(t.body->hasFocus());
        const QString before = t.f->path();
        for (int i = 0; i < keys.size(); ++i) {
            // The first press, then key repeats, as a held key sends them.
            QKeyEvent press(QEvent::KeyPress, keys[i], Qt::NoModifier, QString(), i > 0);
            QApplication::sendEvent(t.body, &press);
            QCOMPARE(press.isAccepted(), handled);
            clock_.advance(30);
        }
        QCOMPARE(t.body->currentIndex(), expected);
        QTRY_COMPARE(t.f->focusedAlbum(), albums[expected].id);
        clock_.advance(kSettleMs);
        QVERIFY(t.body->settled());
        QCOMPARE(t.body->position(), double(expected));
        QCOMPARE(t.body->shelf()->itemAt(expected)->focusValue(), 1.0);
        QCOMPARE(t.f->path(), before);

        // Enter through the window, as the keyboard delivers it.
        QTest::keyClick(t.handle(), Qt::Key_Return);
        QCOMPARE(t.f->path(), AppState::albumRoute(albums[expected].id));
    }

    // The timeline's places are the albums' indexes: a move along the shelf
    // or a rescan's list of the same length keeps them, a list of another
    // length makes them again.
    void theTimelineKeepsItsPlacesWhileTheCountStays()
    {
        const QList<data::Album> albums = monthly(6);
        ShelfUnderTest t(albums, albums[2].id);
        QVERIFY(t.shown());
        const QList<double> six{0, 1, 2, 3, 4, 5};
        QCOMPARE(t.body->timeline()->positions(), six);
        const double* places = t.body->timeline()->positions().constData();
        QTest::keyClick(t.handle(), Qt::Key_Right);
        QCOMPARE(t.body->currentIndex(), 3);
        QCOMPARE(t.body->timeline()->positions().constData(), places);

        const auto rescanned = [&t](const QList<data::Album>& list) {
            internals(*t.f)._libraries.value(QStringLiteral("demo"))->albums = freeze(list);
            t.f->notifyListeners(StateArea::library);
        };
        QList<data::Album> renamed = albums;
        renamed[4].name = QStringLiteral("Renamed on disk");
        rescanned(renamed);
        QTRY_COMPARE(t.body->albums().value(4).name, renamed[4].name);
        QCOMPARE(t.body->timeline()->positions().constData(), places);

        rescanned(monthly(7));
        QTRY_COMPARE(t.body->albums().size(), 7);
        QCOMPARE(t.body->timeline()->positions(), (QList<double>{0, 1, 2, 3, 4, 5, 6}));
        QCOMPARE(t.body->timeline()->positions().size(), t.body->albums().size());
    }

    void theSpringSlidesAndOvershootsALittle()
    {
        const QList<data::Album> albums = monthly(10);
        ShelfUnderTest t(albums, albums[0].id);
        QVERIFY(t.shown());
        t.body->_goTo(4);
        QVERIFY(!t.body->settled());
        QList<double> seen;
        for (int ms = 0; ms < 600; ms += 20) {
            clock_.advance(20);
            seen << t.body->position();
        }
        QVERIFY(seen.first() > 0 && seen.first() < 4);
        // A bounce of 0.06 passes the album by a little and comes back.
        const double peak = *std::max_element(seen.begin(), seen.end());
        QVERIFY2(peak > 4 && peak < 4.5, qPrintable(QString::number(peak)));
        QCOMPARE(seen.last(), 4.0);
        QVERIFY(t.body->settled());
    }

    void scrollMovesOneAlbumPerEvent_data()
    {
        QTest::addColumn<QList<QPoint>>("pixels");
        QTest::addColumn<QList<QPoint>>("angles");
        QTest::addColumn<int>("expected");
        using P = QList<QPoint>;
        // Starting on album 4 of 10; Qt's deltas are positive up and left.
        QTest::newRow("wheel down a notch: next") << P{{}} << P{{0, -120}} << 5;
        QTest::newRow("wheel up a notch: previous") << P{{}} << P{{0, 120}} << 3;
        QTest::newRow("four px do nothing") << P{{0, -4}} << P{{0, -8}} << 4;
        QTest::newRow("five px move") << P{{0, -5}} << P{{0, -10}} << 5;
        QTest::newRow("sideways wins when larger") << P{{-30, 10}} << P{{}} << 5;
        QTest::newRow("vertical wins a tie") << P{{10, -10}} << P{{}} << 5;
        QTest::newRow("a long swipe: one album an event") << P{{0, -400}, {0, -400}, {0, -400}} << P{{}, {}, {}} << 7;
        QTest::newRow("to the end and no further") << P(9, QPoint(0, -60)) << P(9, QPoint()) << 9;
    }
    void scrollMovesOneAlbumPerEvent()
    {
        QFETCH(QList<QPoint>, pixels);
        QFETCH(QList<QPoint>, angles);
        QFETCH(int, expected);
        const QList<data::Album> albums = monthly(10);
        ShelfUnderTest t(albums, albums[4].id);
        QVERIFY(t.shown());
        for (int i = 0; i < pixels.size(); ++i) {
            // Over the face-out album, whose item passes the wheel on.
            wheel(t.window, t.shelfMiddle(), pixels[i], angles[i]);
            clock_.advance(16);
        }
        QCOMPARE(t.body->currentIndex(), expected);
        QTRY_COMPARE(t.f->focusedAlbum(), albums[expected].id);
    }

    void aDragMovesTheShelfAndTheReleaseSettlesIt_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("height");
        QTest::addColumn<Moves>("moves");
        QTest::addColumn<int>("restMs");
        QTest::addColumn<double>("held");
        QTest::addColumn<int>("expected");
        // 115 virtual px move the shelf by one album; the first move past
        // the slop starts the drag where the pointer then is.
        QTest::newRow("slow drag over two albums")
            << 10 << 0 << 760 << (Moves{{-10, 16}} + steps(10, -23, 16)) << 100 << 2.0 << 2;
        QTest::newRow("a fling adds its speed")
            << 10 << 0 << 760 << Moves{{-20, 10}, {-20, 10}, {-20, 10}} << 0 << 40.0 / 115 << 3;
        QTest::newRow("a fling back") << 10 << 6 << 760 << Moves{{20, 10}, {20, 10}, {20, 10}} << 0 << 6 - 40.0 / 115
                                      << 3;
        QTest::newRow("past the first album: pulls 0.4 and springs back")
            << 10 << 0 << 760 << steps(8, 50, 16) << 100 << -0.4 << 0;
        QTest::newRow("past the last album") << 10 << 9 << 760 << steps(8, -50, 16) << 100 << 9.4 << 9;
        QTest::newRow("one album springs back") << 1 << 0 << 760 << steps(4, -50, 16) << 100 << 0.4 << 0;
        // At height 380 a virtual px is 0.55 px: 126.5 px are two albums.
        QTest::newRow("scaled shelf") << 10 << 0 << 380 << (Moves{{-10, 16}} + steps(4, -31, 16) + Moves{{-3, 16}})
                                      << 100 << 127 / (115 * 0.55) << 2;
    }
    void aDragMovesTheShelfAndTheReleaseSettlesIt()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(int, height);
        QFETCH(Moves, moves);
        QFETCH(int, restMs);
        QFETCH(double, held);
        QFETCH(int, expected);
        const QList<data::Album> albums = monthly(count);
        ShelfUnderTest t(albums, albums[start].id, library::kSortReleased, QSize(1000, height));
        QVERIFY(t.shown());
        const QString before = t.f->path();
        ShelfItem* faceOut = t.body->shelf()->itemAt(start);
        const double restX = faceOut->geometry().center().x();

        // Pressed on the face-out album itself: the drag takes the press.
        QPoint at = t.shelfMiddle();
        QTest::mousePress(t.handle(), Qt::LeftButton, {}, at);
        for (const Move& m : moves) {
            clock_.advance(m.ms);
            at.rx() += m.dx;
            QTest::mouseMove(t.handle(), at);
        }
        QVERIFY(t.body->dragPosition());
        QVERIFY2(near(*t.body->dragPosition(), held, 0.01), qPrintable(QString::number(*t.body->dragPosition())));
        QCOMPARE(t.body->position(), *t.body->dragPosition());
        QVERIFY(!t.body->settled());
        if (count == 1) {
            // Alone on the shelf it moves at most 0.4 x 48 px (and narrows).
            const double moved = restX - faceOut->geometry().center().x();
            QVERIFY2(moved > 0.4 * 48 - 2 && moved <= 0.4 * 48 + 1, qPrintable(QString::number(moved)));
        }
        clock_.advance(restMs);
        QTest::mouseRelease(t.handle(), Qt::LeftButton, {}, at);

        QVERIFY(!t.body->dragPosition());
        QCOMPARE(t.body->currentIndex(), expected);
        clock_.advance(kSettleMs);
        QCOMPARE(t.body->position(), double(expected));
        QVERIFY(t.body->settled());
        QTRY_COMPARE(t.f->focusedAlbum(), albums[expected].id);
        // The press on the face-out album did not open it.
        QCOMPARE(t.f->path(), before);
        QVERIFY(QWidget::mouseGrabber() == nullptr);
    }

    void aClickMovesToASpineAndOpensTheFaceOutAlbum()
    {
        const QList<data::Album> albums = monthly(10);
        ShelfUnderTest t(albums, albums[3].id);
        QVERIFY(t.shown());
        const QString before = t.f->path();
        ShelfItem* spine = t.body->shelf()->itemAt(5);
        QVERIFY(spine);
        QCOMPARE(spine->focusValue(), 0.0);
        // A click that moves less than the slop is still a click.
        const QPoint on = spine->mapTo(&t.window, spine->rect().center());
        QTest::mousePress(t.handle(), Qt::LeftButton, {}, on);
        QTest::mouseMove(t.handle(), on + QPoint(3, 2));
        QTest::mouseRelease(t.handle(), Qt::LeftButton, {}, on + QPoint(3, 2));
        QCOMPARE(t.body->currentIndex(), 5);
        QCOMPARE(t.f->path(), before);
        clock_.advance(kSettleMs);
        QTRY_COMPARE(t.f->focusedAlbum(), albums[5].id);

        ShelfItem* faceOut = t.body->shelf()->itemAt(5);
        QCOMPARE(faceOut->focusValue(), 1.0);
        QTest::mouseClick(t.handle(), Qt::LeftButton, {}, faceOut->mapTo(&t.window, QPoint(faceOut->width() / 2, 100)));
        QCOMPARE(t.f->path(), AppState::albumRoute(albums[5].id));
    }

    void theTimelinePicksAnAlbum()
    {
        const QList<data::Album> albums = monthly(20);
        ShelfUnderTest t(albums, albums[0].id);
        QVERIFY(t.shown());
        library::Timeline* timeline = t.body->timeline();
        QVERIFY(timeline->isVisible());
        QCOMPARE(timeline->y(), int(4 + 548 + 12));
        // The year labels under the ruler, drawn from a kept picture.
        const auto labels = [&] {
            const int top = int(library::TicksPainter::kLabelTop - library::TicksPainter::kLineHeight / 2);
            return timeline->grab().toImage().copy(0, top, timeline->width(), timeline->height() - top);
        };
        clock_.advance(kSettleMs);
        const QImage firstYear = labels();
        // Ruler 920 px for 19 steps: album 7 lies at 40 + 7 x 917 / 19.
        const int x = int(std::lround(library::Timeline::kInset + 7 * (920.0 - 3) / 19));
        QTest::mouseClick(t.handle(), Qt::LeftButton, {}, timeline->mapTo(&t.window, QPoint(x, 30)));
        QCOMPARE(t.body->currentIndex(), 7);
        QTRY_COMPARE(t.f->focusedAlbum(), albums[7].id);
        clock_.advance(kSettleMs);
        QCOMPARE(t.body->position(), 7.0);
        // Its year is the strong tick now.
        bool strong = false;
        for (const auto& tick : timeline->painter().ticks)
            if (tick.strong) strong = tick.text == QString::number(albums[7].released->date().year());
        QVERIFY(strong);
        // An album of another year makes that year the strong label; back on
        // the first, its labels look as they did.
        QCOMPARE(albums[15].released->date().year(), albums[0].released->date().year() - 1);
        t.body->_goTo(15);
        clock_.advance(kSettleMs);
        QVERIFY(labels() != firstYear);
        t.body->_goTo(0);
        clock_.advance(kSettleMs);
        QCOMPARE(labels(), firstYear);
    }

    void switchingTheOrderKeepsTheAlbumAndSlidesToIt()
    {
        // By release: z (2024), y (2023), x (2022), w (2021); by title: w, x, y, z.
        const QList<data::Album> albums{shelfAlbum("z", "Zeta", "2024-01-01"), shelfAlbum("y", "Ypsilon", "2023-01-01"),
                                        shelfAlbum("x", "Xi", "2022-01-01"), shelfAlbum("w", "Omega", "2021-01-01")};
        ShelfUnderTest t(albums, "y");
        QVERIFY(t.shown());
        QCOMPARE(t.body->currentIndex(), 1);
        t.f->update([](SessionFields& session) { session.albumSort = library::kSortTitle; });
        QTRY_COMPARE(idsOf(t.body->albums()), (QStringList{"w", "x", "y", "z"}));
        QCOMPARE(t.body->currentIndex(), 2);
        QCOMPARE(t.f->focusedAlbum(), QStringLiteral("y"));
        // It slides from where it stood to the album's new place.
        QCOMPARE(t.body->position(), 1.0);
        clock_.advance(100);
        QVERIFY(t.body->position() > 1 && t.body->position() < 2.2);
        clock_.advance(kSettleMs);
        QCOMPARE(t.body->position(), 2.0);
        QCOMPARE(t.body->shelf()->itemAt(2)->album().id, QStringLiteral("y"));
    }

    // A long list is sorted on a worker: the shelf shows the albums before
    // until the order for the latest list and sort arrives.
    void aLongListIsSortedOffTheMainThreadAndTheLatestOrderWins()
    {
        const int count = int(AlbumsBody::kSortedOnTheSpot) + 1;
        QList<data::Album> oldestFirst = monthly(count);
        std::reverse(oldestFirst.begin(), oldestFirst.end());
        ShelfUnderTest t(oldestFirst, "a5");
        QVERIFY(t.shown());
        QTRY_VERIFY(!t.body->sorting());
        QCOMPARE(t.body->albums().size(), count);
        QCOMPARE(t.keyAt(0), QStringLiteral("a0"));
        QCOMPARE(t.keyAt(count - 1), QStringLiteral("a%1").arg(count - 1));
        QCOMPARE(t.body->currentIndex(), 5);

        // Asked for by title and back at once: the shelf ends on the release
        // order, at the same album, whatever became of the title order.
        t.f->update([](SessionFields& session) { session.albumSort = library::kSortTitle; });
        QCoreApplication::processEvents();
        t.f->update([](SessionFields& session) { session.albumSort = library::kSortReleased; });
        QTRY_VERIFY(!t.body->sorting());
        // A title order still under way arrives and is dropped.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(idsOf(t.body->albums()).mid(0, 3), (QStringList{"a0", "a1", "a2"}));
        QCOMPARE(t.body->currentIndex(), 5);

        // By title: "Album 0", "Album 1", "Album 10", ...
        t.f->update([](SessionFields& session) { session.albumSort = library::kSortTitle; });
        QTRY_COMPARE(idsOf(t.body->albums()).mid(0, 3), (QStringList{"a0", "a1", "a10"}));
        QVERIFY(!t.body->sorting());
        QCOMPARE(t.body->albums().at(t.body->currentIndex()).id, QStringLiteral("a5"));
    }

    // The timeline's ticks of a long list are made with its order on the
    // worker; a step along the shelf only moves the strong tick to the new
    // album's year, without another pass over the albums.
    void aLongListsTicksAreMadeWithItsOrderAndAStepOnlyMovesTheStrongOne()
    {
        const int count = int(AlbumsBody::kSortedOnTheSpot) + 1;
        const QList<data::Album> albums = monthly(count);
        StepRecorder steps;
        ShelfUnderTest t(albums, "a5");
        QVERIFY(t.shown());
        QTRY_VERIFY(!t.body->sorting() && t.body->albums().size() == count);
        QList<QByteArray> onMain;
        QVERIFY(steps.counts(&onMain).value("album timeline: ticks") > 0);
        QVERIFY2(!onMain.contains("album timeline: ticks"), "the ticks were made on the main loop");
        const auto strongText = [&] {
            for (const library::TimelineTick& tick : t.body->timeline()->painter().ticks)
                if (tick.strong) return tick.text;
            return QString();
        };
        QCOMPARE(t.body->timeline()->painter().ticks,
                 library::timelineTicks(t.body->albums(), library::kSortReleased, t.body->currentIndex()));

        // Twelve albums a year: a year on, another tick is strong.
        const int before = steps.counts().value("album timeline: ticks");
        const QString yearBefore = strongText();
        for (int i = 0; i < 12; ++i) QTest::keyClick(t.body, Qt::Key_Right);
        QCOMPARE(steps.counts().value("album timeline: ticks"), before);
        QVERIFY(strongText() != yearBefore);
        QCOMPARE(t.body->timeline()->painter().ticks,
                 library::timelineTicks(t.body->albums(), library::kSortReleased, t.body->currentIndex()));
    }

    void anEmptyTabShowsItsStateAndTakesNoKeys_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("loaded without albums") << "empty";
        QTest::newRow("still loading") << "loading";
        QTest::newRow("no library for the source") << "none";
    }
    void anEmptyTabShowsItsStateAndTakesNoKeys()
    {
        QFETCH(QString, kind);
        ShelfUnderTest t({});
        if (kind == "loading") internals(*t.f)._libraries.value("demo")->loading.insert(SourceLibrary::kAlbums);
        if (kind == "none") internals(*t.f)._sourceId = QStringLiteral("local");
        // Something of the library changed: the body looks again.
        t.f->update([](SessionFields& session) { session.focusedAlbum = QStringLiteral("any"); });
        QVERIFY(t.shown());
        QTRY_VERIFY(t.body->binding()->refreshes() >= 2);
        QVERIFY(!t.body->shelf()->isVisible());
        QVERIFY(!t.body->timeline()->isVisible());
        QWidget* view = t.body->emptyView();
        if (kind == "empty") {
            QVERIFY(qobject_cast<library::EmptyAt*>(view));
            QVERIFY(view->isVisible());
        }
        if (kind == "loading") QVERIFY(qobject_cast<Notice*>(view));
        if (kind == "none") QVERIFY(!view);
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(t.body, &right);
        QVERIFY(!right.isAccepted());
        QCOMPARE(t.body->currentIndex(), -1);
    }

    void onlyTheAlbumsInViewAreBuiltAndDecoded()
    {
        QSet<QString> requested;
        ImageService::instance().setLoader([&requested](QString url, int width) -> QCoro::Task<QImage> {
            requested.insert(url);
            QImage image(width, width, QImage::Format_ARGB32_Premultiplied);
            image.fill(theme::rgba(0xFF336699));
            co_return image;
        });
        QList<data::Album> albums = monthly(300);
        for (auto& a : albums) a.imageUrl = QStringLiteral("mem://") + a.id;
        ShelfUnderTest t(albums, albums[150].id);
        QVERIFY(t.shown());
        // Covers are asked for when their albums have risen in and paint.
        clock_.advance(kSettleMs);
        QTRY_VERIFY(!requested.isEmpty());
        const QList<int> shown = t.body->shelf()->shownIndexes();
        QVERIFY2(shown.size() < 30, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.contains(150));
        QSet<QString> inView;
        for (int i : shown) inView.insert(QStringLiteral("mem://") + albums[i].id);
        QVERIFY(requested.subtract(inView).isEmpty());
        // Moving on brings the next album's widget and drops the far one.
        const int left = shown.first();
        t.body->_goTo(160);
        clock_.advance(kSettleMs);
        QVERIFY(t.body->shelf()->itemAt(160));
        QVERIFY(!t.body->shelf()->itemAt(left));
    }

    void albumsRiseInOutwardsFromTheCurrentOne()
    {
        const QList<data::Album> albums = monthly(12);
        clock_.advance(1000);
        ShelfUnderTest t(albums, albums[6].id);
        QVERIFY(t.shown());
        library::AlbumShelf* shelf = t.body->shelf();
        clock_.advance(60);
        // 25 ms later per album away: the current one is on its way, the
        // fourth away (100 ms) has not begun.
        QVERIFY(shelf->itemAt(6)->opacity() > 0);
        QCOMPARE(shelf->itemAt(10)->opacity(), 0.0);
        QVERIFY(shelf->itemAt(6)->opacity() > shelf->itemAt(7)->opacity());
        clock_.advance(400 + 360);
        for (int i : shelf->shownIndexes()) QCOMPARE(shelf->itemAt(i)->opacity(), 1.0);
    }

    void aHoveredSpineRisesOnlyAtRest()
    {
        const QList<data::Album> albums = monthly(10);
        ShelfUnderTest t(albums, albums[4].id);
        QVERIFY(t.shown());
        clock_.advance(kSettleMs);
        ShelfItem* spine = t.body->shelf()->itemAt(6);
        const int restY = spine->y();
        hoverWidget(spine, true);
        clock_.advance(300);
        QCOMPARE(spine->lift(), ShelfItem::kLift);
        QCOMPARE(spine->y(), restY - 10);
        hoverWidget(spine, false);
        clock_.advance(300);
        QCOMPARE(spine->y(), restY);

        // The face-out album does not rise, and nothing rises while the shelf moves.
        ShelfItem* faceOut = t.body->shelf()->itemAt(4);
        hoverWidget(faceOut, true);
        t.body->_goTo(5);
        ShelfItem* next = t.body->shelf()->itemAt(7);
        hoverWidget(next, true);
        clock_.advance(100);
        QCOMPARE(next->lift(), 0.0);
        QCOMPARE(faceOut->lift(), 0.0);
    }

    void theShelfFadesIntoTheBackgroundAtItsEdges()
    {
        const QList<data::Album> albums = monthly(30);
        ShelfUnderTest t(albums, albums[15].id);
        QVERIFY(t.shown());
        clock_.advance(kSettleMs + 400);
        const QImage shot = t.window.grab().toImage();
        const QColor tone = CoverPalette::fallback()->tone;
        const QColor bg = QColor::fromRgba(theme::P.bg);
        // Halfway down a spine: the background at the very edge, the tone
        // beyond the fade.
        const int y = t.body->shelf()->y() + 300;
        const auto distance = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        ShelfItem* edge = nullptr;
        for (int i : t.body->shelf()->shownIndexes())
            if (t.body->shelf()->itemAt(i)->geometry().contains(2, 300)) edge = t.body->shelf()->itemAt(i);
        if (edge) QVERIFY(distance(shot.pixelColor(1, y), bg) <= 12);
        // Beside the title running down the spine.
        ShelfItem* inner = t.body->shelf()->itemAt(12);
        const int innerX = inner->geometry().left() + 10;
        QVERIFY(innerX > library::AlbumShelf::kEdgeFade + 2);
        QVERIFY2(distance(shot.pixelColor(innerX, y), tone) <= 12, qPrintable(shot.pixelColor(innerX, y).name()));
    }

    // The face-out album's shadow is made once and kept: the next shelf of
    // the same size (the tab shown again) casts it in its very first picture.
    void aSecondShelfCastsTheShadowInItsFirstPicture()
    {
        const QList<data::Album> albums = monthly(12);
        // How much darker than the window's background it is in the gap left
        // of the face-out album.
        const auto shade = [](ShelfUnderTest& t) {
            const QImage shot = t.window.grab().toImage();
            ShelfItem* face = t.body->shelf()->itemAt(6);
            const QRectF box = face->boxInWidget();
            const QPoint below = face->mapTo(&t.window, QPointF(box.left() - 3, box.center().y()).toPoint());
            const QColor bg = shot.pixelColor(below.x(), shot.height() - 4);
            const QColor seen = shot.pixelColor(below);
            return (bg.red() - seen.red()) + (bg.green() - seen.green()) + (bg.blue() - seen.blue());
        };
        clock_.advance(1000);
        {
            ShelfUnderTest t(albums, albums[6].id);
            QVERIFY(t.shown());
            clock_.advance(kSettleMs + 400);
            QTRY_VERIFY2(shade(t) >= 6, qPrintable(QString::number(shade(t))));
        }
        // Never shown, so nothing painted it before the picture below.
        ShelfUnderTest t(albums, albums[6].id, library::kSortReleased, QSize(1000, 760), false);
        QTRY_VERIFY(t.body->shelf()->itemAt(6));
        clock_.advance(kSettleMs + 400);
        const int first = shade(t);
        QVERIFY2(first >= 6, qPrintable(QString::number(first)));
    }

    // The view fixture's library: it loads through the source, plays the
    // face-out album and opens the menu of another.
    void theFixtureLibraryLoadsPlaysAndOpensMenus()
    {
        FixtureApp f;
        QWidget window;
        window.resize(1200, 760);
        auto* body = new AlbumsBody(*f, &window);
        body->setGeometry(0, 0, 1200, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(body->albums().size(), 10);
        // The latest release first, the undated album last.
        QCOMPARE(body->albums().first().name, QStringLiteral("Paper Boats"));
        QCOMPARE(body->albums().last().name, QStringLiteral("Untitled Echoes"));
        clock_.advance(kSettleMs + 400);

        ShelfItem* faceOut = body->shelf()->itemAt(0);
        QVERIFY(faceOut->playButton() && faceOut->playButton()->isVisible());
        QCOMPARE(faceOut->playButton()->tooltip(), std::optional<QString>(QStringLiteral("Play")));
        QTest::mouseClick(faceOut->playButton(), Qt::LeftButton);
        QTRY_COMPARE(f->queue().size(), 2);
        QCOMPARE(f->queue().first().name, QStringLiteral("Paper Boats"));
        // Playing neither moved nor opened anything.
        QCOMPARE(body->currentIndex(), 0);

        ShelfItem* spine = body->shelf()->itemAt(2);
        QVERIFY(!spine->playButton());
        QTest::mouseClick(spine, Qt::RightButton, {}, spine->rect().center());
        QTRY_VERIFY(menu::openMenu());
        QVERIFY(spine->menuOwned());
        QCOMPARE(body->currentIndex(), 0);
        menu::closeMenu();

        QTest::mouseClick(faceOut->moreButton(), Qt::LeftButton);
        QTRY_VERIFY(menu::openMenu());
    }

    // Covers that arrive after the first paint show on the spine, every spine
    // in view gets its text though only a few are written per frame, a
    // renamed album or a new cover is drawn anew, and the face-out cover has
    // rounded corners.
    void everySpineGetsItsTextAndItsCover()
    {
        drawCoversOfTheirColour();
        ShelfPicturesFixture t(picturesLibrary(40, QStringLiteral("cc2233")), 20);
        QVERIFY(QTest::qWaitForWindowExposed(&t.window));
        clock_.advance(kPicturesSettleMs);
        const QList<int> shown = t.body->shelf()->shownIndexes();
        QVERIFY(shown.size() > library::AlbumShelf::kPicturesPerFrame + 2);
        // More spines than a frame writes: later frames write the rest.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage shot = t.window.grab().toImage();
                for (int i : shown) {
                    ShelfItem* item = t.body->shelf()->itemAt(i);
                    if (i == 20 || item->geometry().right() < 130 || item->geometry().left() > 870) continue;
                    if (!t.spineHasText(shot, item)) return false;
                    const QPointF cover(item->boxInWidget().left() + kPicturesSpine / 2, 512 - 6 - 18);
                    if (colourDistance(t.colourIn(shot, item, cover), coverColourOf(QStringLiteral("mem://cc2233/"))) >
                        12)
                        return false;
                }
                return true;
            }(),
            5000);
    }

    void aRenamedAlbumOrANewCoverIsDrawnAnew_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("cover");
        QTest::newRow("renamed") << true << QStringLiteral("cc2233");
        QTest::newRow("new cover") << false << QStringLiteral("22aa44");
    }
    void aRenamedAlbumOrANewCoverIsDrawnAnew()
    {
        drawCoversOfTheirColour();
        QFETCH(bool, rename);
        QFETCH(QString, cover);
        QList<data::Album> albums = picturesLibrary(12, QStringLiteral("cc2233"));
        ShelfPicturesFixture t(albums, 4);
        ShelfItem* spine = restingSpine(t, 6);
        QVERIFY(spine);
        const QPointF coverAt(spine->boxInWidget().left() + kPicturesSpine / 2, 512 - 6 - 18);
        QTRY_COMPARE(t.colourIn(t.window.grab().toImage(), spine, coverAt), coverColourOf(albums[6].imageUrl));
        const QImage before = spine->grab().toImage();

        if (rename)
            albums[6].name = QStringLiteral("Quite another title");
        else
            albums[6].imageUrl = QStringLiteral("mem://%1/6").arg(cover);
        t.body->shelf()->setAlbums(albums, 4);
        QCOMPARE(t.body->shelf()->itemAt(6), spine);
        QTRY_COMPARE(t.colourIn(t.window.grab().toImage(), spine, coverAt), coverColourOf(albums[6].imageUrl));
        QTRY_VERIFY(spine->grab().toImage() != before);
    }

    // A rescan of touched files gives the albums new dates added: the spines
    // keep their pictures rather than making them all again in one frame.
    void onlyAChangeTheSpineShowsMakesItsPictureAnew_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("date added") << QStringLiteral("added") << true;
        QTest::newRow("renamed") << QStringLiteral("name") << false;
        QTest::newRow("other artists") << QStringLiteral("artists") << false;
        QTest::newRow("released another year") << QStringLiteral("released") << false;
    }
    void onlyAChangeTheSpineShowsMakesItsPictureAnew()
    {
        drawCoversOfTheirColour();
        QFETCH(QString, change);
        QFETCH(bool, kept);
        QList<data::Album> albums = picturesLibrary(12, QStringLiteral("cc2233"));
        ShelfPicturesFixture t(albums, 4);
        ShelfItem* spine = restingSpine(t, 6);
        QVERIFY(spine);
        const qint64 before = spine->_spinePictureKey();
        QVERIFY(before != 0);

        data::Album& album = albums[6];
        if (change == QLatin1String("added"))
            album.added = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
        else if (change == QLatin1String("name"))
            album.name = QStringLiteral("Quite another title");
        else if (change == QLatin1String("artists"))
            album.artists = QStringLiteral("Someone else");
        else
            album = album.withReleased(QDateTime(QDate(1999, 5, 1), QTime(12, 0)));
        t.body->shelf()->setAlbums(albums, 4);
        QCOMPARE(t.body->shelf()->itemAt(6), spine);
        if (kept) {
            t.window.grab();
            QCOMPARE(spine->_spinePictureKey(), before);
        } else {
            QTRY_VERIFY(spine->_spinePictureKey() != before);
        }
    }

    // The face-out album's buttons are kept as pictures: hovering either
    // still shows its hover look, and leaving shows the rest look again.
    void theFaceOutButtonsFollowThePointer()
    {
        ShelfUnderTest t(monthly(3), QStringLiteral("a1"));
        QVERIFY(t.shown());
        clock_.advance(kSettleMs + 400);
        ShelfItem* face = t.body->shelf()->itemAt(1);
        for (QWidget* button : {static_cast<QWidget*>(face->playButton()), static_cast<QWidget*>(face->moreButton())}) {
            const QImage rest = button->grab().toImage();
            hoverWidget(button, true);
            clock_.advance(400);
            QVERIFY(button->grab().toImage() != rest);
            hoverWidget(button, false);
            clock_.advance(400);
            QCOMPARE(button->grab().toImage(), rest);
        }
    }

    // The face-out cover and a spine's cover both have rounded corners.
    void theCoversHaveRoundedCorners_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("face-out") << 2;
        QTest::newRow("spine") << 4;
    }
    void theCoversHaveRoundedCorners()
    {
        QFETCH(int, index);
        drawCoversOfTheirColour();
        ShelfPicturesFixture t(picturesLibrary(8, QStringLiteral("2244cc")), 2);
        QVERIFY(QTest::qWaitForWindowExposed(&t.window));
        clock_.advance(kPicturesSettleMs);
        ShelfItem* item = t.body->shelf()->itemAt(index);
        const bool face = index == 2;
        const QColor blue = coverColourOf(QStringLiteral("mem://2244cc/"));
        const double inset = face ? ShelfItem::kFaceInset : ShelfItem::kSpineCoverInset;
        const double side = face ? ShelfItem::kFaceCover : kPicturesSpine - 2 * ShelfItem::kSpineCoverInset;
        // A spine lies on whole pixels; its cover's small corners are read at
        // their outermost pixels.
        const QPointF origin = face ? item->boxInWidget().topLeft() + QPointF(inset, inset)
                                    : QPointF(std::round(item->boxInWidget().left()) + inset, 512 - inset - side);
        const double edge = face ? 0.5 : 0;
        QTRY_COMPARE(t.colourIn(t.window.grab().toImage(), item, origin + QPointF(side / 2, side / 2)), blue);
        const QImage shot = t.window.grab().toImage();
        const QColor tone = item->palette().tone;
        // Each corner's outermost pixel shows the album's tone; a few px in
        // along an edge, the cover.
        for (const QPointF& corner : {QPointF(edge, edge), QPointF(side - 1 + edge, edge),
                                      QPointF(edge, side - 1 + edge), QPointF(side - 1 + edge, side - 1 + edge)}) {
            const QColor at = t.colourIn(shot, item, origin + corner);
            QVERIFY2(colourDistance(at, tone) < colourDistance(at, blue), qPrintable(at.name()));
        }
        QCOMPARE(t.colourIn(shot, item, origin + QPointF(side / 2, 1.5)), blue);
        QCOMPARE(t.colourIn(shot, item, origin + QPointF(1.5, side / 2)), blue);
    }

    // The face-out album's more button takes the colours of its own cover,
    // though the buttons' pictures are shared between the albums.
    void eachMoreButtonTakesTheColoursOfItsCover()
    {
        // Palettes are made from cover files.
        QTemporaryDir covers;
        QList<data::Album> albums = picturesLibrary(2, QStringLiteral("unused"));
        const QColor fills[2] = {theme::rgba(0xFFF0F0F0u), theme::rgba(0xFF202020u)};
        for (int i = 0; i < 2; ++i) {
            QImage cover(64, 64, QImage::Format_RGB32);
            cover.fill(fills[i]);
            albums[i].imageUrl = covers.filePath(QStringLiteral("cover%1.png").arg(i));
            QVERIFY(cover.save(albums[i].imageUrl));
        }
        ImageService::instance().setLoader([](QString url, int width) -> QCoro::Task<QImage> {
            co_return QImage(url).scaled(width, width).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        });
        ShelfPicturesFixture t(albums, 0);
        QVERIFY(QTest::qWaitForWindowExposed(&t.window));
        clock_.advance(kPicturesSettleMs);
        ShelfItem* light = t.body->shelf()->itemAt(0);
        QTRY_VERIFY(light->palette().darkText());
        QVERIFY(light->moreButton());
        const QImage onLight = light->moreButton()->grab().toImage();

        t.body->_goTo(1);
        clock_.advance(kPicturesSettleMs);
        ShelfItem* dark = t.body->shelf()->itemAt(1);
        QTRY_VERIFY(!dark->palette().darkText());
        QVERIFY(dark->moreButton());
        QCOMPARE(dark->moreButton()->size(), light->moreButton()->size());
        QTRY_VERIFY(dark->moreButton()->grab().toImage() != onLight);
        // Back on the light cover, its own look again.
        t.body->_goTo(0);
        clock_.advance(kPicturesSettleMs);
        QTRY_COMPARE(light->moreButton()->grab().toImage(), onLight);
    }

    // Items of albums that left the view show albums coming in: in the very
    // frame a reused item appears it shows nothing of the album it showed
    // before (neither its spine text nor its cover, while the new cover
    // loads), and then its own album's text and cover.
    void aReusedItemShowsOnlyItsNewAlbum()
    {
        drawCoversOfTheirColour();
        QList<data::Album> albums = picturesLibrary(70, QStringLiteral("cc2233"));
        for (int i = 0; i < 30; ++i) {
            albums[i].name = QStringLiteral("A title long enough to run far down its spine %1").arg(i);
            albums[i].artists = QStringLiteral("Somebody with a long name as well");
        }
        for (int i = 30; i < albums.size(); ++i) {
            albums[i].name = QStringLiteral("B%1").arg(i);
            albums[i].artists = QStringLiteral("X");
            albums[i].imageUrl = QStringLiteral("mem://22aa44/%1").arg(i);
        }
        const QColor oldCover = coverColourOf(albums[0].imageUrl);
        const QColor newCover = coverColourOf(albums[30].imageUrl);
        ShelfPicturesFixture t(albums, 10);
        QVERIFY(QTest::qWaitForWindowExposed(&t.window));
        clock_.advance(kPicturesSettleMs);
        library::AlbumShelf* shelf = t.body->shelf();
        const auto spinesInView = [&](int current) {
            QList<ShelfItem*> spines;
            for (int i : shelf->shownIndexes()) {
                ShelfItem* item = shelf->itemAt(i);
                if (i != current && item->geometry().right() >= 130 && item->geometry().left() <= 870) spines << item;
            }
            return spines;
        };
        const auto coverOf = [&](const QImage& shot, ShelfItem* item) {
            return t.colourIn(shot, item, QPointF(item->boxInWidget().left() + kPicturesSpine / 2, 512 - 6 - 18));
        };
        // Every spine has its long text and its cover first.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage shot = t.window.grab().toImage();
                for (ShelfItem* item : spinesInView(10))
                    if (!t.spineHasText(shot, item) || colourDistance(coverOf(shot, item), oldCover) > 12) return false;
                return true;
            }(),
            5000);
        QSet<ShelfItem*> before;
        for (int i : shelf->shownIndexes()) before.insert(shelf->itemAt(i));

        t.body->_goTo(45);
        clock_.advance(kPicturesSettleMs);
        const QList<ShelfItem*> spines = spinesInView(45);
        QVERIFY(std::any_of(spines.cbegin(), spines.cend(), [&](ShelfItem* item) { return before.contains(item); }));
        // The first frame, before any cover has loaded.
        const QImage first = t.window.grab().toImage();
        for (ShelfItem* item : spines) {
            QVERIFY(item->album().id.mid(1).toInt() >= 30);
            QVERIFY(colourDistance(coverOf(first, item), oldCover) > 12);
            // A short title ends well above the middle of the spine.
            const QColor tone = item->palette().tone;
            const double middle = item->boxInWidget().left() + kPicturesSpine / 2;
            for (int y = 150; y < 300; ++y)
                QVERIFY2(colourDistance(t.colourIn(first, item, QPointF(middle, y)), tone) <= 60,
                         qPrintable(item->album().name));
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage shot = t.window.grab().toImage();
                for (ShelfItem* item : spines)
                    if (!t.spineHasText(shot, item) || colourDistance(coverOf(shot, item), newCover) > 12) return false;
                return true;
            }(),
            5000);
    }

    // An album coming into view takes its cover's palette without reading
    // the cover in the frame it came in: the palette is asked for once that
    // frame is done, and the album shows its colours when it arrives. Albums
    // that left the view before then ask for nothing.
    void aPaletteIsAskedForAfterTheFrameAndShowsWhenItArrives()
    {
        QTemporaryDir covers;
        QList<data::Album> albums = picturesLibrary(60, QStringLiteral("unused"));
        for (int i = 0; i < albums.size(); ++i) {
            QImage cover(16, 16, QImage::Format_RGB32);
            cover.fill(QColor::fromHsv(i * 6, 200, 140));
            albums[i].imageUrl = covers.filePath(QStringLiteral("cover%1.png").arg(i));
            QVERIFY(cover.save(albums[i].imageUrl));
        }
        ImageService::instance().setLoader([](QString url, int width) -> QCoro::Task<QImage> {
            co_return QImage(url).scaled(width, width).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        });
        const CoverColors& colors = CoverColors::instance();
        ShelfPicturesFixture t(albums, 5);
        // Made and drawn: no cover read for its palette yet.
        t.window.grab();
        const QList<int> first = t.body->shelf()->shownIndexes();
        QVERIFY(first.contains(5));
        for (int i : first) QVERIFY(!colors.loading(albums[i].imageUrl) && !colors.known(albums[i].imageUrl));

        // Far away before the event loop turns.
        t.body->_goTo(50);
        clock_.advance(kPicturesSettleMs);
        QVERIFY(!t.body->shelf()->shownIndexes().contains(first.last()));
        QVERIFY(QTest::qWaitForWindowExposed(&t.window));
        ShelfItem* spine = t.body->shelf()->itemAt(52);
        QTRY_VERIFY(colors.known(albums[52].imageUrl));
        const QColor tone = colors.known(albums[52].imageUrl)->tone;
        QVERIFY(colourDistance(tone, CoverPalette::fallback()->tone) > 30);
        QCOMPARE(spine->palette().tone, tone);
        // Beside the title running down the spine.
        const QPointF side(spine->boxInWidget().left() + 4, 300);
        QTRY_VERIFY(colourDistance(t.colourIn(t.window.grab().toImage(), spine, side), tone) <= 3);
        for (int i : first) QVERIFY(!colors.loading(albums[i].imageUrl) && !colors.known(albums[i].imageUrl));
    }

    // An album the shelf passes shows its own small cover stretched over its
    // face, whichever albums passed before it.
    void aPassingAlbumShowsItsOwnCoverOverItsFace()
    {
        drawCoversOfTheirColour();
        const QString hues[3] = {QStringLiteral("e02020"), QStringLiteral("20c040"), QStringLiteral("2040e0")};
        QList<data::Album> albums = picturesLibrary(30, QStringLiteral("000000"));
        for (int i = 0; i < albums.size(); ++i)
            albums[i].imageUrl = QStringLiteral("mem://%1/%2").arg(hues[i % 3]).arg(i);
        ShelfPicturesFixture t(albums, 2);
        QVERIFY(QTest::qWaitForWindowExposed(&t.window));
        clock_.advance(kPicturesSettleMs);
        library::AlbumShelf* shelf = t.body->shelf();
        t.body->_goTo(14);
        QSet<int> passed;
        for (int ms = 0; ms < 900; ms += 2) {
            clock_.advance(2);
            QApplication::processEvents();
            QImage shot;
            for (int i : shelf->shownIndexes()) {
                ShelfItem* item = shelf->itemAt(i);
                const double f = item->focusValue();
                // The albums the shelf left and went to show their large covers.
                if (i == 2 || i == 14 || f < 0.85) continue;
                if (shot.isNull()) shot = t.window.grab().toImage();
                const double a = (f - ShelfItem::kFaceFrom) / (1 - ShelfItem::kFaceFrom);
                const QColor cover = coverColourOf(albums[i].imageUrl);
                const QColor tone = item->palette().tone;
                const QColor expected = QColor::fromRgbF(float(cover.redF() * a + tone.redF() * (1 - a)),
                                                         float(cover.greenF() * a + tone.greenF() * (1 - a)),
                                                         float(cover.blueF() * a + tone.blueF() * (1 - a)));
                const QPointF at =
                    item->boxInWidget().topLeft() +
                    QPointF(ShelfItem::kFaceInset + 20, ShelfItem::kFaceInset + ShelfItem::kFaceCover / 2);
                const QColor seen = t.colourIn(shot, item, at);
                QVERIFY2(colourDistance(seen, expected) <= 24,
                         qPrintable(QStringLiteral("album %1 at focus %2: %3, not %4")
                                        .arg(i)
                                        .arg(f)
                                        .arg(seen.name(), expected.name())));
                passed.insert(i);
            }
        }
        QVERIFY2(passed.size() >= 8, qPrintable(QString::number(passed.size())));
    }

    // A spine's bare tone kept as its ends and a band of its straight rows
    // is, row for row and drawn, what filling its shape in a picture of the
    // whole spine gives.
    void aBareSpineIsItsShapeFilledWhole_data()
    {
        QTest::addColumn<double>("spine");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("ratio");
        QTest::newRow("at rest") << 48.0 << 512.0 << 1.0 << 1.0;
        QTest::newRow("high density") << 53.0 << 512.0 << 1.0 << 2.0;
        QTest::newRow("small, between pixels") << 61.5 << 512.0 << 0.55 << 1.5;
        QTest::newRow("large") << 42.0 << 512.0 << 1.37 << 1.25;
        QTest::newRow("too short for a band") << 48.0 << 20.0 << 1.0 << 2.0;
    }
    void aBareSpineIsItsShapeFilledWhole()
    {
        QFETCH(double, spine);
        QFETCH(double, height);
        QFETCH(double, scale);
        QFETCH(double, ratio);
        const QColor tone = theme::rgba(0xFF5A7D3Cu);
        const double radius = theme::shelf::radiusBase;
        QImage whole(library::spinePixels(spine, height, scale, ratio), QImage::Format_ARGB32_Premultiplied);
        whole.setDevicePixelRatio(ratio);
        whole.fill(Qt::transparent);
        {
            QPainter q(&whole);
            q.scale(scale, scale);
            theme::squircle(radius).fill(tone).paint(q, QRectF(0, 0, spine, height));
        }
        const library::BareSpine bare = library::makeBareSpine(spine, height, radius, scale, ratio, tone);
        QCOMPARE(bare.pixels, whole.size());
        QCOMPARE(bare.band.isNull(), height < 100);
        for (int y = 0; y < whole.height(); ++y)
            QVERIFY2(std::memcmp(bare.row(y), whole.constScanLine(y), size_t(whole.width()) * 4) == 0,
                     qPrintable(QStringLiteral("row %1").arg(y)));
        QImage drawn(whole.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        {
            QPainter q(&drawn);
            bare.paint(q, QPointF(0, 0));
        }
        QCOMPARE(drawn, whole);
    }

    // Spine pictures of nearby widths take each other's buffers once
    // dropped (a width a third wider than the last one still finds it), and
    // one still held keeps its pixels.
    void spinePicturesOfNearbyWidthsShareBuffers()
    {
        // An odd height, so no buffer left by other tests fits.
        constexpr double kTall = 777;
        const auto look = [](double spine) {
            library::SpineLook l;
            l.title = QStringLiteral("Title");
            l.artists = QStringLiteral("Artist");
            l.spine = spine;
            l.height = kTall;
            l.ratio = 2;
            l.tone = theme::rgba(0xFF336699u);
            l.ink = l.artistsInk = Qt::white;
            l.bare = library::makeBareSpine(spine, kTall, theme::shelf::radiusBase, 1, 2, l.tone);
            return l;
        };
        library::SpinePicture first = library::makeSpinePicture(look(43));
        QCOMPARE(first.picture.size(), library::spinePixels(43, kTall, 1, 2));
        const uchar* bits = first.picture.constBits();
        QImage held = first.picture;
        const QImage before = held.copy();
        first = {};
        library::SpinePicture second = library::makeSpinePicture(look(45));
        QVERIFY(second.picture.constBits() != bits);
        QCOMPARE(held, before);
        held = QImage();
        const library::SpinePicture wider = library::makeSpinePicture(look(61));
        QCOMPARE(wider.picture.size(), library::spinePixels(61, kTall, 1, 2));
        QCOMPARE(wider.picture.constBits(), bits);
        QCOMPARE(second.picture.pixelColor(2, second.picture.height() / 2), QColor(theme::rgba(0xFF336699u)));
    }

    // Pictures made as albums pass take the pixel buffers that dropped
    // pictures gave back; a buffer still held, by its picture or a copy of
    // it, is never handed out again, nor one too small for the request.
    void picturesReuseOnlyTheBuffersOfDroppedOnes()
    {
        // Larger than any picture of the shelf, so no other buffer fits.
        const QSize size(1500, 1500);
        QImage first = library::pooledPicture(size);
        QCOMPARE(first.size(), size);
        QCOMPARE(first.format(), QImage::Format_ARGB32_Premultiplied);
        first.fill(Qt::red);
        const uchar* firstBits = first.constBits();
        QImage copy = first;
        first = QImage();

        QImage second = library::pooledPicture(size);
        QVERIFY(second.constBits() != firstBits);
        second.fill(Qt::blue);
        QCOMPARE(copy.pixelColor(1499, 1499), QColor(Qt::red));

        // The last holder gone, the buffer serves a picture as large or a
        // little smaller, but not one twice its size.
        copy = QImage();
        QImage larger = library::pooledPicture(QSize(3000, 1500));
        QVERIFY(larger.constBits() != firstBits);
        larger.fill(Qt::green);
        QImage smaller = library::pooledPicture(QSize(1400, 1500));
        QCOMPARE(smaller.constBits(), firstBits);
        smaller.fill(Qt::white);
        QCOMPARE(second.pixelColor(1499, 1499), QColor(Qt::blue));
        QVERIFY(library::pooledPicture(QSize(0, 10)).isNull());
    }

private:
    // The spine of an album once the shelf rests and has written its text
    // (null if it never does).
    ShelfItem* restingSpine(ShelfPicturesFixture& t, int index)
    {
        if (!QTest::qWaitForWindowExposed(&t.window)) return nullptr;
        clock_.advance(kPicturesSettleMs);
        ShelfItem* spine = t.body->shelf()->itemAt(index);
        const bool written = QTest::qWaitFor([&] { return t.spineHasText(t.window.grab().toImage(), spine); });
        return written ? spine : nullptr;
    }

    motion::ManualClock clock_;
};

QTEST_MAIN(TestAlbumsBody)
#include "tst_albums_body.moc"

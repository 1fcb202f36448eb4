/*
 * Builds real timeline and scrubber widgets, sends them synthetic mouse events and compares the
 * picks, seeks, cursor places and painted pixels with numbers worked out by hand. A slot ending in
 * _data fills a table, and the slot of the same name runs once per row. Time comes from one manual
 * clock, installed before each run, so animations move when a slot advances it. Painting is
 * checked by grabbing a widget over a black backdrop and counting bright pixels in a rectangle.
 * Label placement and the tick arithmetic are checked without a widget.
 */
#include <QTest>

#include "pages/library/timeline.h"
#include "pages/library/year_scrubber.h"
#include "ui/motion.h"

// The library's rulers map places to albums and scroll fractions and back,
// for real clicks and drags; the timeline's labels keep apart, strongest
// first; the hover label never covers the cursor tick.

using Positions = QList<double>;
using Ticks = QList<library::TimelineTick>;
Q_DECLARE_METATYPE(Positions)
Q_DECLARE_METATYPE(Ticks)

namespace {

using library::Timeline;
using library::TimelineTick;
using library::VTicks;
using library::YearScrubber;

// A black backdrop, so the white ink can be counted.
void darken(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

// A timeline whose ruler is `ruler` px wide (plus its insets), recording picks.
struct TimelineUnderTest {
    // The pick callback holds this and appends to picks, so the object has to stay at the address
    // where it was built. picks is constructed after view, so the callback may not run until both
    // exist; the view is therefore shown in the constructor body.
    TimelineUnderTest(Positions positions, double maximum, int current, double ruler, Ticks ticks = {})
        : view(
              std::move(positions), maximum, current, [this](int index) { picks << index; },
              [](int index) { return QStringLiteral("Album %1").arg(index); }, std::move(ticks))
    {
        view.resize(int(ruler) + 2 * Timeline::kInset, int(library::TicksPainter::kHeight));
        darken(view);
        view.show();
    }
    Timeline view;
    QList<int> picks;
};

// Counts the pixels of rect that are brighter than gray 60 and more opaque than alpha 60, so the
// backdrop and very faint edges do not count. QRect's right and bottom are the last pixels inside,
// hence the <=: height 12 from y = 0 covers rows 0 to 11. rect must lie inside the image and is in
// image pixels, which match widget coordinates at a device pixel ratio of 1.
int inkPixels(const QImage& image, const QRect& rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) > 60 && qAlpha(image.pixel(x, y)) > 60) ++count;
    return count;
}

}  // namespace

class TestRulers : public QObject {
    Q_OBJECT

private slots:
    // The clock is not rewound between runs, so slots rely on how far they advance it, not on its
    // reading.
    void init() { motion::setClock(&clock_); }
    void cleanup() { motion::setClock(nullptr); }

    void timelineTapPicksTheNearestAlbum_data()
    {
        QTest::addColumn<Positions>("positions");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("ruler");
        QTest::addColumn<double>("tapX");
        QTest::addColumn<int>("picked");
        // Ruler 403 px: one position unit is (403 - 3) / maximum px.
        const Positions ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("first album at 0") << ten << 9.0 << 403.0 << 0.0 << 0;
        QTest::newRow("last album at the end") << ten << 9.0 << 403.0 << 400.0 << 9;
        // 400 / 9 * 4.6 is about 204.4 px, clicked at 204. Back in positions that is 204 * 9 / 400
        // = 4.59, nearer 5 than 4.
        QTest::newRow("between two, nearer the second") << ten << 9.0 << 403.0 << (400.0 / 9 * 4.6) << 5;
        QTest::newRow("between two, nearer the first") << ten << 9.0 << 403.0 << (400.0 / 9 * 4.4) << 4;
        QTest::newRow("right of the ruler: the last") << ten << 9.0 << 403.0 << 430.0 << 9;
        QTest::newRow("left of the ruler: the first") << ten << 9.0 << 403.0 << -30.0 << 0;
        // Year gaps: the positions leave room between groups.
        const Positions gaps{0, 1, 4, 5, 9};
        // Position 2.4 is 1.4 from the album at 1 and 1.6 from the one at 4, so index 1 wins; at
        // 2.6 the distances swap. The expected value is an index into the list, not a position.
        QTest::newRow("a gap, nearer its left side") << gaps << 9.0 << 403.0 << (400.0 / 9 * 2.4) << 1;
        QTest::newRow("a gap, nearer its right side") << gaps << 9.0 << 403.0 << (400.0 / 9 * 2.6) << 2;
        QTest::newRow("a tie takes the first") << Positions{0, 2} << 2.0 << 403.0 << 200.0 << 0;
        QTest::newRow("one album: anywhere picks it") << Positions{0} << 1.0 << 403.0 << 390.0 << 0;
        QTest::newRow("one album, left edge") << Positions{0} << 1.0 << 403.0 << 0.0 << 0;
        // -1 stands for no album: the click must leave picks empty.
        QTest::newRow("no albums: nothing") << Positions{} << 0.0 << 403.0 << 100.0 << -1;
    }

    void timelineTapPicksTheNearestAlbum()
    {
        QFETCH(Positions, positions);
        QFETCH(double, maximum);
        QFETCH(double, ruler);
        QFETCH(double, tapX);
        QFETCH(int, picked);
        TimelineUnderTest t(positions, maximum, 0, ruler);
        QVERIFY(QTest::qWaitForWindowExposed(&t.view));
        // A click needs whole pixels in widget coordinates, hence the rounding and the inset.
        // positionAt below takes the unrounded x from the ruler's start, so the arithmetic is also
        // checked apart from the event.
        QTest::mouseClick(&t.view, Qt::LeftButton, {}, QPoint(int(std::round(tapX)) + Timeline::kInset, 40));
        QCOMPARE(t.picks, picked < 0 ? QList<int>{} : QList<int>{picked});
        QCOMPARE(Timeline::nearest(positions, t.view.positionAt(tapX)), picked);
    }

    void timelineCursorGlidesToTheCurrentAlbum()
    {
        TimelineUnderTest t({0, 1, 2, 3, 4}, 4.0, 1, 403);
        QCOMPARE(t.view.painter().cursorX, 100.0);
        QCOMPARE(t.view.painter().cursorTick(403), 9);  // near(100 / 11.5)
        t.view.setAlbums({0, 1, 2, 3, 4}, 4.0, 4, {});
        clock_.advance(210);
        const double halfway = t.view.painter().cursorX;
        // Strict bounds show that the cursor is under way without tying the check to an easing
        // curve.
        QVERIFY(halfway > 100 && halfway < 400);
        clock_.advance(220);
        QCOMPARE(t.view.painter().cursorX, 400.0);
        QCOMPARE(t.view.painter().cursorTick(403), 34);  // floor(400 / 11.5), the last tick
        // A new width moves the cursor with the ruler, without a glide.
        t.view.resize(203 + 2 * Timeline::kInset, 68);
        // (203 - 3) / 4 * 4 = 200, read without advancing the clock: a glide started by the resize
        // would not have arrived yet.
        QCOMPARE(t.view.painter().cursorX, 200.0);
    }

    void timelineHoverLabelsOtherAlbumsOnly()
    {
        TimelineUnderTest t({0, 1, 2, 3, 4, 5, 6, 7, 8}, 8.0, 0, 403);
        QVERIFY(QTest::qWaitForWindowExposed(&t.view));
        const QRect labelBand(Timeline::kInset, 0, 403, 12);
        QCOMPARE(inkPixels(t.view.grab().toImage(), labelBand), 0);

        // Over album 6 (x = 300): its label fades in above the ticks.
        QTest::mouseMove(&t.view, QPoint(300 + Timeline::kInset, 40));
        clock_.advance(200);
        QCOMPARE(t.view.hoverOpacity().value(), 1.0);
        QCOMPARE(t.view.hoverTick(), 26);  // near(300 / 11.5)
        QCOMPARE(t.view.hoverLabel(), QStringLiteral("Album 6"));
        QVERIFY(inkPixels(t.view.grab().toImage(), labelBand) > 10);

        // Over the current album the label is not drawn.
        QTest::mouseMove(&t.view, QPoint(2 + Timeline::kInset, 40));
        clock_.advance(200);
        // 2 px is position 0.04, nearest to album 0, the current one, so the hover label would
        // stand at the cursor itself.
        QCOMPARE(t.view.hoverTick(), t.view.painter().cursorTick(403));
        QCOMPARE(inkPixels(t.view.grab().toImage(), labelBand), 0);

        // Leaving fades it out where it was.
        QTest::mouseMove(&t.view, QPoint(300 + Timeline::kInset, 40));
        clock_.advance(200);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&t.view, &leave);
        // The tick is kept after the pointer has left so that the label can fade in place; the
        // text becomes empty once the opacity is 0.
        QCOMPARE(t.view.hoverTick(), 26);
        clock_.advance(200);
        QCOMPARE(t.view.hoverOpacity().value(), 0.0);
        QCOMPARE(t.view.hoverLabel(), QString());
    }

    void timelineLabelsKeepApart_data()
    {
        QTest::addColumn<Ticks>("ticks");
        QTest::addColumn<QStringList>("drawn");
        // In these rows level 0 is a year, 1 a half decade and 2 a decade. strong ranks above the
        // level, as 2019 before 2010 shows below.
        const auto tick = [](int level, double pos, bool strong, const char* text) {
            return TimelineTick{level, pos, strong, QString::fromLatin1(text)};
        };
        // Ruler 1003 px over 100 positions: 10 px per position.
        QTest::newRow("two years 5 px apart: the strong one")
            << Ticks{tick(0, 40, false, "2014"), tick(0, 40.5, true, "2015")} << QStringList{"2015"};
        QTest::newRow("a decade over a half decade and a year")
            << Ticks{tick(0, 50, false, "2019"), tick(1, 50.3, false, "2015"), tick(2, 50.6, false, "2010")}
            << QStringList{"2010"};
        QTest::newRow("a half decade over a year")
            << Ticks{tick(0, 50, false, "2016"), tick(1, 50.4, false, "2015")} << QStringList{"2015"};
        // The expected order is that of placement, not left to right: the strong label at 900 px,
        // then level 2 at 500 px, then the plain year at 100 px.
        QTest::newRow("far apart: all, strongest first")
            << Ticks{tick(0, 10, false, "2001"), tick(2, 50, false, "2010"), tick(0, 90, true, "2019")}
            << QStringList{"2019", "2010", "2001"};
        QTest::newRow("same level: the list's order")
            << Ticks{tick(0, 50, false, "2016"), tick(0, 50.4, false, "2017")} << QStringList{"2016"};
        QTest::newRow("no ticks") << Ticks{} << QStringList{};
    }

    void timelineLabelsKeepApart()
    {
        QFETCH(Ticks, ticks);
        QFETCH(QStringList, drawn);
        library::TicksPainter painter;
        painter.maximum = 100;
        painter.ticks = ticks;
        QStringList texts;
        const auto placed = painter.placeLabels(1003);
        for (const auto& label : placed) {
            texts << label.text;
            QVERIFY(label.x >= 0 && label.x + label.width <= 1003);
        }
        QCOMPARE(texts, drawn);
        // Each pair is tried both ways round because the placement order does not tell which label
        // is further left. At least 10 px must stay free between them.
        for (int a = 0; a < placed.size(); ++a)
            for (int b = a + 1; b < placed.size(); ++b)
                QVERIFY(placed[a].x + placed[a].width + 10 <= placed[b].x ||
                        placed[b].x + placed[b].width + 10 <= placed[a].x);
    }

    void scrubberMapsFractionsAndPlaces_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("cursorTick");
        // The cursor travels 52 ticks from tick 3, so the tick is 3 + 52 * fraction, rounded: 0.25
        // gives 3 + 13 = 16, and 1 gives 55.
        QTest::newRow("top") << 0.0 << 3;
        QTest::newRow("bottom") << 1.0 << 55;
        QTest::newRow("middle") << 0.5 << 29;
        QTest::newRow("a quarter") << 0.25 << 16;
        QTest::newRow("below 0 stays at the top") << -0.2 << 3;
        QTest::newRow("above 1 stays at the bottom") << 1.4 << 55;
    }

    void scrubberMapsFractionsAndPlaces()
    {
        QFETCH(double, fraction);
        QFETCH(int, cursorTick);
        QCOMPARE(YearScrubber::cursorTickOf(fraction), cursorTick);
        // The cursor tick's place maps back to about the fraction.
        const double back = YearScrubber::_frac(VTicks::kPitch * cursorTick);
        // Rounding to a whole tick shifts the place by at most half a tick, 0.5 / 52 as a
        // fraction. Clamping comes first because -0.2 and 1.4 map back to the ends, 0 and 1.
        QVERIFY(std::abs(back - std::clamp(fraction, 0.0, 1.0)) <= 0.5 / 52 + 1e-9);
    }

    void scrubberSeeksOnClickAndDrag_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<double>("fraction");
        QTest::newRow("above tick 3: the top") << 10 << 0.0;
        // The tick formula turned round, without rounding: y / kPitch is the place in ticks, less
        // the 3 before the start, over the 52 of travel. A click seeks to the pixel, not to the
        // nearest tick.
        QTest::newRow("just below tick 3") << 40 << (40 / VTicks::kPitch - 3) / 52;
        QTest::newRow("the middle") << 284 << (284 / VTicks::kPitch - 3) / 52;
        QTest::newRow("tick 55 and below: the bottom") << 545 << 1.0;
    }

    void scrubberSeeksOnClickAndDrag()
    {
        QFETCH(int, y);
        QFETCH(double, fraction);
        QWidget parent;
        darken(parent);
        parent.resize(400, 600);
        QList<double> seeks;
        auto* scrubber = new YearScrubber(
            0, {}, [&](double f) { seeks << f; }, [](double f) { return QString::number(f); }, &parent);
        scrubber->move(350, 10);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QTest::mouseClick(scrubber, Qt::LeftButton, {}, QPoint(10, y));
        QCOMPARE(seeks.size(), 1);
        QVERIFY(std::abs(seeks[0] - fraction) < 1e-9);

        // A drag seeks on every move until the button goes up.
        seeks.clear();
        QTest::mousePress(scrubber, Qt::LeftButton, {}, QPoint(10, 100));
        for (int step : {150, 200, 250}) {
            // Built by hand so that the event reports the left button as held, as during a real
            // drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(10, step), scrubber->mapToGlobal(QPointF(10, step)),
                             Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(scrubber, &move);
        }
        QTest::mouseRelease(scrubber, Qt::LeftButton, {}, QPoint(10, 250));
        // The press at 100 seeks nothing, the moves seek at 150, 200 and 250, and the release
        // seeks once more at 250. That makes four with the last two equal, and it is why a plain
        // click seeks exactly once.
        QCOMPARE(seeks.size(), 4);
        QVERIFY(seeks[0] < seeks[1] && seeks[1] < seeks[2]);
        QCOMPARE(seeks[2], seeks[3]);
        // Moving without the button only hovers.
        QTest::mouseMove(scrubber, QPoint(10, 300));
        QCOMPARE(seeks.size(), 4);
    }

    void scrubberHoverLabelAndOverhang()
    {
        QWidget parent;
        darken(parent);
        parent.resize(400, 600);
        auto* scrubber = new YearScrubber(
            0.0, {"2024", "2023", "2022", "2021", "2020", "2019", "2018"}, [](double) {},
            [](double f) { return f < 0.5 ? QStringLiteral("2024") : QStringLiteral("1999"); }, &parent);
        scrubber->move(350, 10);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QVERIFY(scrubber->overhang()->isVisible());
        // The overhang shares the scrubber's parent coordinates and ends one pixel before it, at
        // 349 for a scrubber at x = 350. It lets mouse events through so that it does not block
        // what lies beneath.
        QCOMPARE(scrubber->overhang()->geometry().right(), scrubber->x() - 1);
        QVERIFY(scrubber->overhang()->testAttribute(Qt::WA_TransparentForMouseEvents));

        // Hovering tick 40: its label shows left of the box, in the overhang.
        QTest::mouseMove(scrubber, QPoint(10, int(VTicks::tickMiddle(40))));
        clock_.advance(200);
        QCOMPARE(scrubber->hoverTick(), 40);
        // Tick 40 is (40 - 3) / 52 = 0.71 of the way down, past 0.5, so the label callback answers
        // 1999.
        QCOMPARE(scrubber->hoverLabel(), QStringLiteral("1999"));
        const QImage shot = parent.grab().toImage();
        const QRect label(350 - 60, 10 + int(VTicks::tickMiddle(40)) - 7, 58, 14);
        QVERIFY(inkPixels(shot, label) > 10);
        // The pointer at the cursor tick (3), left of the box.
        QVERIFY(inkPixels(shot, QRect(350 - 6, 10 + int(VTicks::tickMiddle(3)) - 4, 5, 8)) > 3);
        // The sixth year is written at the bottom of the column.
        QVERIFY(inkPixels(shot, QRect(350 + 33, 10 + 510, 11, 40)) > 3);

        // Hovering the cursor tick shows no label.
        QTest::mouseMove(scrubber, QPoint(10, int(VTicks::tickMiddle(3))));
        clock_.advance(200);
        const QImage still = parent.grab().toImage();
        // This strip is 52 px wide, not 58: it covers x 290 to 341 and so leaves out the cursor's
        // pointer, which was looked for from 344 on.
        QCOMPARE(inkPixels(still, QRect(350 - 60, 10 + int(VTicks::tickMiddle(3)) - 7, 52, 14)), 0);
    }

private:
    motion::ManualClock clock_;
};

QTEST_MAIN(TestRulers)
#include "tst_rulers.moc"

/*
 * Checks the shelf's geometry as plain numbers, with no widget on screen. Small hand-computed rows
 * pin down the centre of a position and the rectangles built around it. A row of up to 500 albums
 * is then laid out twice: in full by CenterShelf::place, with sizes taken from each album's focus,
 * and partly by ShelfRow::inView, which must return the same rectangles for the visible stretch.
 * The full layout is the reference, so the small cases have to hold for the long ones to mean
 * anything.
 */
#include <QTest>

#include "pages/library/center_shelf.h"

// The shelf's centre layout: the position sits in the middle of the box,
// items stand on the bottom edge, and a one-album shelf moves by 48 px per
// unit of position while a drag overshoots.

using library::CenterShelf;

class TestCenterShelf : public QObject {
    Q_OBJECT

private slots:
    void positionSitsInTheMiddle_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("expectedCentre");
        // Items 40, 100, 60 wide: centres 20, 94, 178 (4 px gaps).
        QTest::newRow("first") << 0.0 << 20.0;
        QTest::newRow("second") << 1.0 << 94.0;
        // Halfway between two centres: 94 + (178 - 94) * 0.5 = 136.
        QTest::newRow("between") << 1.5 << 136.0;
        QTest::newRow("last") << 2.0 << 178.0;
        // Past either end the centre goes on at the slope of the nearest pair, 84 px per unit on
        // the right and 74 on the left.
        QTest::newRow("overshoot right") << 2.4 << 178.0 + 84 * 0.4;
        QTest::newRow("overshoot left") << -0.4 << 20.0 - 74 * 0.4;
    }
    void positionSitsInTheMiddle()
    {
        QFETCH(double, p);
        QFETCH(double, expectedCentre);
        const QList<QSizeF> sizes{{40, 500}, {100, 548}, {60, 512}};
        QCOMPARE(CenterShelf::centreOf(sizes, p), expectedCentre);
        const auto rects = CenterShelf::place(sizes, p, QSizeF(1000, 548));
        QCOMPARE(rects.size(), 3);
        // The centre for p lands on x = 500, half the box, so the row starts that far to its left:
        // p = 1 puts the first item at 406.
        QCOMPARE(rects[0].left(), 500 - expectedCentre);
        for (int i = 0; i < 3; ++i) QCOMPARE(rects[i].bottom(), 548.0);
        QCOMPARE(rects[1].left(), rects[0].right() + CenterShelf::kGap);
    }

    void oneAlbumMovesByAtMostADragOvershoot()
    {
        const QList<QSizeF> one{{436, 548}};
        const auto at = [&](double p) { return CenterShelf::place(one, p, QSizeF(800, 548))[0].center().x(); };
        QCOMPARE(at(0), 400.0);
        QCOMPARE(at(0.4), 400 - 0.4 * 48);
        QCOMPARE(at(-0.4), 400 + 0.4 * 48);
        QVERIFY(CenterShelf::place({}, 0, QSizeF(800, 548)).isEmpty());
    }

    // A long row places the albums in view, and only those, where the whole
    // row's layout puts them.
    void rowPlacesTheAlbumsInViewAsTheWholeRowDoes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("width");
        QTest::newRow("start") << 500 << 0.0 << 1208.0;
        QTest::newRow("middle") << 500 << 250.0 << 1208.0;
        QTest::newRow("between") << 500 << 123.4 << 1208.0;
        QTest::newRow("end") << 500 << 499.0 << 1208.0;
        QTest::newRow("overshoot left") << 500 << -0.4 << 1208.0;
        QTest::newRow("overshoot right") << 500 << 499.4 << 1208.0;
        QTest::newRow("narrow") << 500 << 77.75 << 200.0;
        QTest::newRow("two albums") << 2 << 0.5 << 1208.0;
        QTest::newRow("one album") << 1 << -0.3 << 1208.0;
    }
    void rowPlacesTheAlbumsInViewAsTheWholeRowDoes()
    {
        QFETCH(int, count);
        QFETCH(double, p);
        QFETCH(double, width);
        QList<double> spines;
        QList<QSizeF> sizes;
        for (int i = 0; i < count; ++i) {
            // 7 and 23 share no factor, so the widths run through all values from 42 to 64 before
            // they repeat.
            spines.append(42 + (i * 7) % 23);
            sizes.append(library::ShelfItemSize::outer(library::shelfFocus(i, p), spines.last()));
        }
        const QSizeF box(width, 548);
        const QList<QRectF> all = CenterShelf::place(sizes, p, box);
        QList<int> shown;
        // An album that only touches an edge of the box still counts as in view.
        for (int i = 0; i < count; ++i)
            if (all[i].right() >= 0 && all[i].left() <= box.width()) shown.append(i);

        const library::ShelfRow::InView view = library::ShelfRow(spines).inView(p, box);
        QCOMPARE(view.rects.size(), shown.size());
        QCOMPARE(view.first, shown.value(0));
        for (int k = 0; k < shown.size(); ++k) {
            const QRectF& expected = all[shown[k]];
            const QRectF& placed = view.rects[k];
            // The left edge gets a tolerance because two ways of summing hundreds of widths may
            // round differently; size and top must match exactly.
            QVERIFY2(std::abs(placed.left() - expected.left()) < 1e-6 && placed.size() == expected.size() &&
                         placed.top() == expected.top(),
                     qPrintable(QStringLiteral("album %1").arg(shown[k])));
        }
    }

    void itemSizeFollowsFocus()
    {
        QCOMPARE(library::ShelfItemSize::outer(0, 50), QSizeF(50, 512));
        QCOMPARE(library::ShelfItemSize::outer(1, 50), QSizeF(436, 548));
        QCOMPARE(library::shelfFocus(3, 3.0), 1.0);
        // Focus falls linearly with distance: 1 - |3 - 2.25| = 0.25, and it stays at 0 from a
        // distance of one album on.
        QCOMPARE(library::shelfFocus(3, 2.25), 0.25);
        QCOMPARE(library::shelfFocus(0, 2.0), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestCenterShelf)
#include "tst_center_shelf.moc"

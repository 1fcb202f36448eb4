/*
 * Checks the arithmetic that turns sizes given for 96 dpi into physical pixels and back into Qt's
 * units. The two directions to physical pixels round differently on purpose of the tables:
 * placement drops fractions, while the minimum size goes to the nearest pixel. No window or screen
 * is involved, so the dpi values can be chosen freely.
 */
#include <QTest>

#include "window_scaling.h"

class TestWindowScaling : public QObject {
    Q_OBJECT

private slots:
    void mainWindowPlacement_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("96 dpi keeps logical pixels") << 96 << QRect(10, 10, 1440, 900);
        // The scale is 1.25: 10 becomes 12.5 and is cut to 12, while 1440 and 900 give exactly
        // 1800 and 1125.
        QTest::newRow("120 dpi truncates the origin") << 120 << QRect(12, 12, 1800, 1125);
        QTest::newRow("144 dpi") << 144 << QRect(15, 15, 2160, 1350);
        QTest::newRow("192 dpi") << 192 << QRect(20, 20, 2880, 1800);
        // 1.75: 10 -> 17.5 and 900 -> 1575 exactly, 1440 -> 2520.
        QTest::newRow("168 dpi truncates halves") << 168 << QRect(17, 17, 2520, 1575);
        // 1.0104...: every value has a fraction that is dropped.
        QTest::newRow("97 dpi") << 97 << QRect(10, 10, 1455, 909);
    }

    void mainWindowPlacement()
    {
        QFETCH(int, dpi);
        QFETCH(QRect, expected);
        QCOMPARE(runner::scaledWindowRect(QPoint(10, 10), QSize(1440, 900), dpi), expected);
    }

    // The 97 and 101 dpi rows lie on either side of a half pixel, so neither truncating nor
    // rounding up would satisfy both.
    void minimumSizeRoundsToNearest_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("96 dpi") << 96 << QSize(1280, 800);
        QTest::newRow("120 dpi") << 120 << QSize(1600, 1000);
        QTest::newRow("144 dpi") << 144 << QSize(1920, 1200);
        // 1280 × 97 / 96 = 1293.33 -> 1293; 800 × 97 / 96 = 808.33 -> 808.
        QTest::newRow("97 dpi rounds down") << 97 << QSize(1293, 808);
        // 1280 × 99 / 96 = 1320 exactly; 800 × 99 / 96 = 825 exactly.
        QTest::newRow("99 dpi") << 99 << QSize(1320, 825);
        // 1280 × 101 / 96 = 1346.67 -> 1347; 800 × 101 / 96 = 841.67 -> 842.
        QTest::newRow("101 dpi rounds up") << 101 << QSize(1347, 842);
    }

    void minimumSizeRoundsToNearest()
    {
        QFETCH(int, dpi);
        QFETCH(QSize, expected);
        QCOMPARE(runner::minimumTrackSize(dpi), expected);
    }

    void mulDivRoundsHalvesAwayFromZero()
    {
        QCOMPARE(runner::mulDiv(3, 1, 2), 2);    // 1.5
        QCOMPARE(runner::mulDiv(-3, 1, 2), -2);  // -1.5
        // Rounding by adding a half and flooring would give -1 here.
        QCOMPARE(runner::mulDiv(5, 1, 4), 1);    // 1.25
        QCOMPARE(runner::mulDiv(1280, 0, 96), 0);
        // Division by zero is reported as -1 rather than trapping, so callers can't tell it from a
        // true result of -1.
        QCOMPARE(runner::mulDiv(1280, 96, 0), -1);
        // The product does not overflow 32 bits.
        QCOMPARE(runner::mulDiv(1'000'000, 1'000'000, 1'000'000), 1'000'000);
    }

    void physicalPixelsBackToQtPixels()
    {
        // Qt multiplies by the device pixel ratio again when it places the window.
        QCOMPARE(runner::toDeviceIndependent(QRect(15, 15, 2160, 1350), 1.5), QRect(10, 10, 1440, 900));
        QCOMPARE(runner::toDeviceIndependent(QRect(10, 10, 1440, 900), 1.0), QRect(10, 10, 1440, 900));
        // 1920 / 1.5 = 1280 and 1200 / 1.5 = 800, which undoes the 144 dpi row of the minimum
        // size.
        QCOMPARE(runner::toDeviceIndependent(QSize(1920, 1200), 1.5), QSize(1280, 800));
        // A minimum size never shrinks below the physical one.
        QCOMPARE(runner::toDeviceIndependent(QSize(1293, 808), 1.0104166), QSize(1280, 800));
    }
};

QTEST_GUILESS_MAIN(TestWindowScaling)
#include "tst_window_scaling.moc"

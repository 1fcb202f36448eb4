/*
 * Checks that QrCode::encode picks the smallest symbol a text fits in, refuses text that fits
 * none, and yields modules that agree with the rendered image. The _data functions supply rows,
 * and the test of the same name runs once per row. finderAt reads the module grid through dark(),
 * so the corner checks do not depend on the image.
 */
#include <QTest>

#include "state/qr_code.h"

// The QR codes of sign-in prompts.

namespace {

// A finder pattern: a dark 7×7 ring, a light ring inside it, a dark 3×3 core.
bool finderAt(const QrCode& code, int left, int top)
{
    // Light modules are compared too, so a solid dark square fails just as a blank area does.
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
            const bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
            if (code.dark(left + x, top + y) != (ring || core)) return false;
        }
    }
    return true;
}

}  // namespace

class TestQrCode : public QObject {
    Q_OBJECT

private slots:
    void smallestVersionAtLevelL_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("version");
        // Capacities at level L: 41 digits, 17 bytes in version 1; 2953 bytes in version 40.
        QTest::newRow("41 digits fit version 1") << QString(41, u'7') << 1;
        QTest::newRow("17 bytes fit version 1") << QString(17, u'a') << 1;
        QTest::newRow("18 bytes need version 2") << QString(18, u'a') << 2;
        // 33 characters, one byte over the 32 that version 2 holds at level L.
        QTest::newRow("a sign-in link") << "https://login.test/qr?code=7f3a9c" << 3;
        QTest::newRow("the largest symbol") << QString(2953, u'a') << 40;
        // Each of these characters takes three bytes in UTF-8, so five make 15 of the 17
        // available.
        QTest::newRow("non-ASCII text as UTF-8") << QString(5, QChar(0x4E2D)) << 1;
    }
    void smallestVersionAtLevelL()
    {
        QFETCH(QString, text);
        QFETCH(int, version);
        const std::optional<QrCode> code = QrCode::encode(text);
        QVERIFY(code);
        QCOMPARE(code->version(), version);
        // 21 modules a side in version 1, 177 in version 40.
        QCOMPARE(code->size(), 17 + 4 * version);
        // No quiet zone: the finder patterns sit in the corners.
        QVERIFY(finderAt(*code, 0, 0));
        QVERIFY(finderAt(*code, code->size() - 7, 0));
        QVERIFY(finderAt(*code, 0, code->size() - 7));
        QVERIFY(!finderAt(*code, code->size() - 7, code->size() - 7));
    }

    void whatCannotBeEncoded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("one byte too many") << QString(2954, u'a');
    }
    void whatCannotBeEncoded()
    {
        QFETCH(QString, text);
        QVERIFY(!QrCode::encode(text));
    }

    void aNulIsEncodedNotCutOff()
    {
        const std::optional<QrCode> cut = QrCode::encode(QStringLiteral("ab"));
        // The explicit length keeps the NUL and what follows it; without it fromUtf8 would stop
        // after "ab" and both texts would be equal.
        const std::optional<QrCode> whole = QrCode::encode(QString::fromUtf8("ab\0cd", 5));
        QVERIFY(cut && whole);
        // 2 and 5 bytes both fit version 1, so the images differ in their modules, not in size.
        QVERIFY(whole->image() != cut->image());
    }

    void imageIsOnePixelPerModule()
    {
        const std::optional<QrCode> code = QrCode::encode(QStringLiteral("https://login.test/?c=1"));
        QVERIFY(code);
        const QImage image = code->image();
        QCOMPARE(image.size(), QSize(code->size(), code->size()));
        int mismatches = 0;
        for (int y = 0; y < code->size(); ++y) {
            for (int x = 0; x < code->size(); ++x) {
                if ((image.pixelColor(x, y) == Qt::black) != code->dark(x, y)) ++mismatches;
                if (image.pixelColor(x, y) != Qt::black && image.pixelColor(x, y) != Qt::white) ++mismatches;
            }
        }
        QCOMPARE(mismatches, 0);
        // Coordinates outside the symbol read as light.
        QVERIFY(!code->dark(-1, 0));
        QVERIFY(!code->dark(0, code->size()));
    }
};

QTEST_MAIN(TestQrCode)
#include "tst_qr_code.moc"

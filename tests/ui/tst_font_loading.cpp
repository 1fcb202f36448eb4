#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include "ui/fonts.h"

// The program starts registering its fonts on a thread of their own while it
// makes its window; what the main thread draws afterwards must find them.
class TestFontLoading : public QObject {
    Q_OBJECT

private slots:
    void fontsRegisteredOnTheirThreadServeTheMainThread()
    {
        // Text the main thread measured before must not keep the stand-in
        // font it was given then.
        const QFont early(QStringLiteral("ArchivoWide"));
        QVERIFY(QFontInfo(early).family() != QStringLiteral("ArchivoWide"));
        theme::startLoadingFonts();
        // A second start while the first runs changes nothing.
        theme::startLoadingFonts();
        const QStringList families{QStringLiteral("Archivo"), QStringLiteral("ArchivoSemi"),
                                   QStringLiteral("ArchivoWide")};
        QCOMPARE(theme::loadFonts(), families);
        for (const QString& family : families) {
            // Every weight registered once, with its Cyrillic and Greek companion.
            QCOMPARE(QFontDatabase::styles(family).size(), 6);
            QFont bold(family);
            bold.setWeight(QFont::ExtraBold);
            const QFontInfo info(bold);
            QCOMPARE(info.family(), family);
            QCOMPARE(info.weight(), int(QFont::ExtraBold));
        }
        QCOMPARE(QFontInfo(early).family(), QStringLiteral("ArchivoWide"));
        // Loading again once they are there registers nothing more.
        const int registeredBefore = QFontDatabase::families().size();
        QCOMPARE(theme::loadFonts(), families);
        QCOMPARE(QFontDatabase::families().size(), registeredBefore);
    }
};

QTEST_MAIN(TestFontLoading)
#include "tst_font_loading.moc"

/*
 * Creates three font files in a watched temporary folder and checks that they lead to a single
 * signal.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/font_change_watcher.h"

class TestFontChangeWatcher : public QObject {
    Q_OBJECT

private slots:
    void aBurstOfChangesIsReportedOnce()
    {
        QTemporaryDir fonts;
        platform::FontChangeWatcher watcher({fonts.path(), fonts.path() + QStringLiteral("/missing")},
                                            std::chrono::milliseconds(50));
        // The folder that does not exist is left out of the watched ones.
        QCOMPARE(watcher.watchedFolders(), QStringList{fonts.path()});
        QSignalSpy changed(&watcher, &platform::FontChangeWatcher::fontsChanged);
        for (const char* name : {"a.ttf", "b.ttf", "c.otf"}) {
            QFile file(fonts.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(changed.wait(5000));
        // Three times the 50 ms given to the watcher, so a second report would have time to arrive
        // before the count.
        QTest::qWait(150);
        QCOMPARE(changed.size(), 1);
    }
};

QTEST_MAIN(TestFontChangeWatcher)
#include "tst_font_change_watcher.moc"

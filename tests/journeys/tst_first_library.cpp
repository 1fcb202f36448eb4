#include <QTest>

#include "journeys/journey_shots.h"
#include "journeys/journey_window.h"
#include "pages/library/library_empty.h"
#include "shell/melvanto.h"

class TestFirstLibrary : public QObject {
    Q_OBJECT

private slots:
    void firstHourWithTheLocalLibrary()
    {
        journey::JourneyWindow run;
        QVERIFY(run.open());
        journey::JourneyShots shots(QStringLiteral("first_library"), run.window());

        auto* empty = journey::findShown<library::LibraryEmpty>(run.window(), [](auto*) { return true; });
        QTRY_VERIFY(empty = journey::findShown<library::LibraryEmpty>(run.window(), [](auto*) { return true; }));
        QVERIFY(!shots.take(QStringLiteral("first-run")).isEmpty());

        QVERIFY(run.closeAndWait());
    }
};

QTEST_MAIN(TestFirstLibrary)
#include "tst_first_library.moc"

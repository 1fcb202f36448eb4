#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <memory>

#include "core/background_release.h"
#include "core/heap_trim.h"

namespace {

// A value whose freeing waits until the test lets it finish.
struct HeldFree {
    QSemaphore* letGo;
    ~HeldFree() { letGo->acquire(); }
};

void waitForThePool() { QVERIFY(QThreadPool::globalInstance()->waitForDone(10'000)); }

}  // namespace

class TestHeapTrim : public QObject {
    Q_OBJECT

private slots:
    // One story, in order: the trim's window stays open for the rest of the
    // process once asked for.
    void theHeapIsTrimmedOnceWhatWasReleasedIsFreed()
    {
        const int before = async::_heapTrims();
        // Nobody asked: freeing trims nothing.
        async::releaseInBackground(QList<int>(1000, 7));
        waitForThePool();
        QCOMPARE(async::_heapTrims(), before);

        // Asked while a value is still being freed: the trim waits for it.
        QSemaphore letGo;
        async::releaseInBackground(std::make_shared<const HeldFree>(&letGo));
        async::trimHeapAfterReleases();
        QCOMPARE(async::_heapTrims(), before);
        letGo.release();
        waitForThePool();
        QCOMPARE(async::_heapTrims(), before + 1);

        // A view that lets go of its share a little later trims again.
        async::releaseInBackground(QList<int>(1000, 7));
        waitForThePool();
        QCOMPARE(async::_heapTrims(), before + 2);

        // With nothing being freed the trim comes at once.
        async::trimHeapAfterReleases();
        waitForThePool();
        QCOMPARE(async::_heapTrims(), before + 3);
    }
};

QTEST_GUILESS_MAIN(TestHeapTrim)
#include "tst_heap_trim.moc"

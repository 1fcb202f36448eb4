// Background priority for work done beside the frames.
#include <QTest>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "platform/thread_priority.h"

namespace {

int niceOf(pid_t thread) { return getpriority(PRIO_PROCESS, id_t(thread)); }

}  // namespace

class TestThreadPriority : public QObject {
    Q_OBJECT

private slots:
    // The thread that asks is lowered, once however often it asks; the one
    // that paints keeps its priority.
    void onlyTheCallingThreadIsLoweredOnce()
    {
        const pid_t caller = gettid();
        const int before = niceOf(caller);
        if (before >= 19) QSKIP("the program already runs at the lowest priority");
        int first = before;
        int second = before;
        std::thread background([&] {
            platform::keepThreadInBackground();
            first = niceOf(gettid());
            platform::keepThreadInBackground();
            second = niceOf(gettid());
        });
        background.join();
        QVERIFY2(first > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(first)));
        QCOMPARE(second, first);
        QCOMPARE(niceOf(caller), before);
    }
};

QTEST_GUILESS_MAIN(TestThreadPriority)
#include "tst_thread_priority.moc"

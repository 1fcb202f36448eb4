// The heap's arenas, which every thread shares.
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <malloc.h>
#include <thread>
#include <vector>

#include "platform/heap_arenas.h"

namespace {

// The heap's arenas so far, as malloc_info lists them.
int arenaCount()
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out) return -1;
    malloc_info(0, out);
    std::fclose(out);
    const QByteArray info(text, qsizetype(size));
    std::free(text);
    return int(info.count("<heap nr="));
}

}  // namespace

class TestHeapArenas : public QObject {
    Q_OBJECT

private slots:
    // Threads that allocate at once, as the scan's readers do, share the
    // arenas there are instead of taking one each.
    void threadsBeyondTheLimitShareArenas()
    {
        platform::limitHeapArenas();
        const int limit = platform::heapArenaLimit();
        QVERIFY(limit >= 2);
        const int before = arenaCount();
        QVERIFY(before >= 1);
        if (before > limit) QSKIP("the test program made more arenas before the test began");
        const int threadCount = limit * 2;
        std::latch allocated(threadCount);
        std::latch release(1);
        std::vector<std::thread> threads;
        for (int i = 0; i < threadCount; ++i) {
            threads.emplace_back([&] {
                // Written to, so that the compiler keeps the allocation.
                char* volatile block = static_cast<char*>(std::malloc(4096));
                block[0] = 1;
                allocated.count_down();
                release.wait();
                std::free(block);
            });
        }
        allocated.wait();
        const int during = arenaCount();
        release.count_down();
        for (std::thread& thread : threads) thread.join();
        QVERIFY2(during <= limit, qPrintable(QStringLiteral("%1 arenas, at most %2").arg(during).arg(limit)));
    }
};

QTEST_GUILESS_MAIN(TestHeapArenas)
#include "tst_heap_arenas.moc"

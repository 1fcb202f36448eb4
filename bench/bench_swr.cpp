// Throughput of the stale-while-revalidate store for 10,000 keys: put (memory
// and queued file), the file writes themselves, and peek from memory, from
// disk in a fresh store and of keys without a file.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "cache/swr.h"

#include "bench_args.h"

namespace {

constexpr int kKeys = 10000;

// About the size of an album page with a dozen tracks.
Json albumLike(int i)
{
    Json tracks = Json::array();
    for (int t = 0; t < 12; ++t) {
        tracks.push_back({{"id", std::to_string(i * 100 + t)},
                          {"name", "Track " + std::to_string(t)},
                          {"duration", 215000 + t},
                          {"artists", Json::array({{{"id", "7"}, {"name", "Artist"}}})}});
    }
    return {{"id", std::to_string(i)}, {"name", "Album " + std::to_string(i)}, {"tracks", tracks}};
}

QString keyOf(int i) { return QStringLiteral("demo@guest/en-US/album/%1").arg(i); }

void report(const char* what, qint64 nanoseconds)
{
    const double seconds = double(nanoseconds) / 1e9;
    std::printf("%-28s %10.0f keys/s  (%.1f ms for %d keys)\n", what, kKeys / seconds, seconds * 1000, kKeys);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::noArguments(argc, argv, "bench_swr");
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/api");
    const CachePolicy policy{std::chrono::seconds(300), std::chrono::hours(24 * 7)};
    QList<Json> values;
    for (int i = 0; i < kKeys; ++i) values.append(albumLike(i));

    QElapsedTimer timer;
    {
        SwrStore store(root);
        timer.start();
        for (int i = 0; i < kKeys; ++i) store.put(keyOf(i), std::move(values[i]));
        report("put (memory, write queued)", timer.nsecsElapsed());

        timer.restart();
        QCoreApplication::sendPostedEvents(&store, QEvent::MetaCall);
        report("file writes", timer.nsecsElapsed());

        timer.restart();
        int hits = 0;
        for (int i = 0; i < kKeys; ++i) hits += store.peek(keyOf(i), policy) ? 1 : 0;
        report("peek (memory)", timer.nsecsElapsed());
        if (hits != kKeys) return 1;
        store.dispose();
    }
    {
        SwrStore fresh(root);
        timer.restart();
        int hits = 0;
        for (int i = 0; i < kKeys; ++i) hits += fresh.peek(keyOf(i), policy) ? 1 : 0;
        report("peek (from disk)", timer.nsecsElapsed());
        if (hits != kKeys) return 1;

        // Views peek keys whose results are still loading on every build.
        for (int pass = 0; pass < 2; ++pass) {
            timer.restart();
            for (int i = 0; i < kKeys; ++i) hits += fresh.peek(keyOf(kKeys + i), policy) ? 1 : 0;
            report(pass == 0 ? "peek (missing, first)" : "peek (missing, again)", timer.nsecsElapsed());
        }
        if (hits != kKeys) return 1;
        fresh.dispose();
    }
    return 0;
}

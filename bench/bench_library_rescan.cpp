// Rescans of an unchanged local library with the window shown: the root view
// in a 1280 x 800 window on the library page over generated tagged MP3 files
// (ten per album folder, 10,000 and 100,000 files by default), started with
// the folder in its settings. The first scan, from half a second after the
// window shows (its start done) until a second after the albums tab shows
// the library; then three rescans of the unchanged files with the
// albums tab shown, then two each with the songs and the artists tab; then
// one on each tab after one file changed, and three on the albums tab after
// every file changed. For each: the time until the
// page shows the new library, the longest stall of the main loop from the
// start of the rescan until a second after that (a 1 ms timer on the loop
// notes its lateness; "busy" is the main thread's own CPU time within the
// longest gap, the rest is waiting for a processor; on a virtual machine a
// busy gap can also be time the host took away, which bench_machine_hiccups
// shows under the same load), the resident memory
// as the program leaves it and after freed heap went back to the system, and
// the heap in use (what the program holds: resident memory above it is freed
// heap in pages that still hold live blocks).
// Usage: bench_library_rescan [file count ...]
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <malloc.h>

#include "bench_args.h"
#include "core/async.h"
#include "shell/melvanto.h"
#include "state/app_state.h"
#include "state/source_library.h"
#include "support/library_home.h"
#include "support/playback_bench.h"
#include "support/stall_meter.h"
#include "ui/fonts.h"

namespace {

using bench::StallMeter;
using bench::threadCpuNanoseconds;

using bench::waitFor;
using bench::waitMs;

constexpr int kSettleMs = 1000;
// The window's start, before the scan can end.
constexpr int kStartMs = 500;
constexpr int kTimeoutMs = 10 * 60 * 1000;

double residentMiB(bool trimmed)
{
    if (trimmed) malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// The heap's bytes in use (every arena, and the blocks mapped on their own):
// what the program holds, whatever the resident figure keeps of freed heap.
double heapInUseMiB()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1024 * 1024);
}

// Whether the page's snapshot of the local library is complete.
bool snapshotComplete(AppState& app, qsizetype tracks)
{
    const std::shared_ptr<SourceLibrary> library = app.library();
    return library && library->loading.isEmpty() && library->tracks->size() == tracks && !library->artists->isEmpty();
}

QCoro::Task<void> rescan(AppState* app, bool* done)
{
    QCoro::Task<void> running = app->rescanLibrary();
    co_await std::move(running);
    *done = true;
}

bool measure(int count)
{
    QTemporaryDir dir;
    const QStringList paths = bench::prepareLibraryHome(dir.path(), count, "the library page");
    if (paths.isEmpty()) return false;
    QElapsedTimer timer;

    const double atStart = residentMiB(true);
    timer.start();
    auto* root = new Melvanto;
    root->resize(1280, 800);
    root->show();
    AppState& app = root->app();
    app.go(QStringLiteral("/library/albums"));
    // The window's first frames are the start's, not the scan's.
    waitMs(kStartMs);
    StallMeter firstScan;
    if (!waitFor([&] { return snapshotComplete(app, count); }, kTimeoutMs)) {
        std::fprintf(stderr, "the library did not load\n");
        return false;
    }
    std::printf("  start to the complete library page %8.1f s\n", double(timer.elapsed()) / 1000);
    waitMs(kSettleMs);
    std::printf("  first scan, albums tab    longest stall %6.1f ms (busy %5.1f ms; longest busy gap %5.1f ms)\n",
                firstScan.longestMs(), firstScan.busyInLongestMs(), firstScan.longestBusyMs());
    waitMs(kSettleMs);
    std::printf(
        "  resident memory after the first scan %7.1f MiB (%.1f MiB as left; %.1f MiB before the window; heap in "
        "use %.1f MiB)\n",
        residentMiB(true), residentMiB(false), atStart, heapInUseMiB());

    // Which files' modification times move before each rescan of a round.
    enum class Changed { none, one, all };
    struct Round {
        const char* tab;
        int rescans;
        Changed changed = Changed::none;
    };
    constexpr const char* kChangedText[] = {"", ", one file changed", ", every file changed"};
    bool complete = true;
    int number = 0;
    int touches = 0;
    const QList<Round> rounds{{"albums", 3},
                              {"songs", 2},
                              {"artists", 2},
                              {"albums", 1, Changed::one},
                              {"songs", 1, Changed::one},
                              {"artists", 1, Changed::one},
                              {"albums", 3, Changed::all}};
    for (const Round& round : rounds) {
        app.go(QStringLiteral("/library/") + QLatin1String(round.tab));
        waitMs(2 * kSettleMs);
        for (int i = 0; i < round.rescans; ++i) {
            if (round.changed != Changed::none) {
                const QDateTime time = QDateTime::currentDateTime().addSecs(-60 * ++touches);
                for (const QString& path : round.changed == Changed::one ? paths.mid(0, 1) : paths) {
                    QFile file(path);
                    if (!file.open(QIODevice::ReadWrite) ||
                        !file.setFileTime(time, QFileDevice::FileModificationTime)) {
                        std::fprintf(stderr, "could not change a file\n");
                        break;
                    }
                }
            }
            bool done = false;
            StallMeter stalls;
            timer.restart();
            async::start(rescan(&app, &done), QStringLiteral("bench: "));
            const bool shown = waitFor([&] { return done && snapshotComplete(app, count); }, kTimeoutMs);
            const double seconds = double(timer.elapsed()) / 1000;
            waitMs(kSettleMs);
            stalls.stop();
            const double longest = stalls.longestMs();
            const double asLeft = residentMiB(false);
            std::printf(
                "  rescan %d, %-7s tab%s %6.2f s   longest stall %6.1f ms (busy %5.1f ms; longest busy gap "
                "%5.1f ms)   resident %7.1f MiB (%.1f MiB as left; heap in use %.1f MiB)\n",
                ++number, round.tab, kChangedText[int(round.changed)], seconds, longest, stalls.busyInLongestMs(),
                stalls.longestBusyMs(), residentMiB(true), asLeft, heapInUseMiB());
            std::fflush(stdout);
            if (!shown) {
                std::fprintf(stderr, "the rescan did not reach the page\n");
                complete = false;
            }
        }
    }
    std::printf("  goals: every stall < 8 ms; memory after the rescans within a few MiB of the first scan's\n");
    root->dispose();
    delete root;
    return complete;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::vector<long> counts = bench::counts(
        argc, argv, "bench_library_rescan [file count ...]   (default: 10000 100000)", {10000, 100000}, 8);
    // The settings and caches of every run live in a temporary folder.
    QTemporaryDir home;
    bench::prepareLibraryRun(home.path());
    QApplication application(argc, argv);
    theme::loadFonts();
    bool complete = true;
    for (const long count : counts) complete = measure(int(count)) && complete;
    return complete ? 0 : 1;
}

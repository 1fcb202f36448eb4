// The local library scan over generated tagged MP3 files (ten per album
// folder), for 10,000 and 100,000 files by default: the scan on one thread and
// on every core next to the cost floor (a single-threaded loop that only opens
// each file with TagLib and reads its tag); the application state's whole
// library load (scan, album lists, cover palettes) up to the album list, and
// three rescans of the unchanged files over it (which keep the tags of the
// scan before); the longest stall of the main loop during each, seen by a
// 1 ms timer on it; the resident memory the loaded library takes, and what is
// resident after the rescans, and the bytes read from files by each (a scan
// over the previous index reads no tags); for the scans of unchanged files
// also the processor time of all threads, which a busy machine does not
// inflate as it does the wall time.
// Usage: bench_local_scan [file count ...]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include "core/errors.h"
#include "core/files.h"
#include "music/local/folder_scan.h"
#include "music/local/local_source.h"
#include "state/app_state.h"

#include "bench_args.h"
#include "support/generated_library.h"
#include "support/stall_meter.h"

namespace {

using bench::StallMeter;
using bench::threadCpuNanoseconds;

// The whole scan as the program runs it: the worker, then the index.
QCoro::Task<void> scanSource(LocalSource* source, QString* error)
{
    try {
        co_await source->scan();
    } catch (const std::exception& e) {
        *error = errorText(e);
    }
}

// loadLibrary() of an application state whose settings list the folder.
QCoro::Task<void> loadLibrary(AppState* app, QString* error)
{
    try {
        co_await app->loadLibrary();
    } catch (const std::exception& e) {
        *error = errorText(e);
    }
}

void report(const char* what, qint64 nanoseconds, int files)
{
    const double ms = double(nanoseconds) / 1e6;
    std::printf("  %-44s %9.1f ms  %9.0f files/s\n", what, ms, files / (ms / 1000));
}

void reportRatio(const char* what, qint64 nanoseconds, qint64 floorNanoseconds)
{
    std::printf("  %-44s %9.2f x the one-thread floor\n", what, double(nanoseconds) / double(floorNanoseconds));
}

// Resident memory, by default after handing freed heap back to the system.
double residentKiB(bool trimmed = true)
{
    if (trimmed) malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// The processor time of the whole process so far (every thread, user and
// system), in nanoseconds: on a busy machine the wall time of a scan on every
// core says little, this says what it cost.
qint64 processCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The bytes the process has read from files so far (reads of every kind).
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

// The bytes of the texts the entries hold (UTF-16), each text once per entry.
qint64 recordTextBytes(const QList<local::LocalEntry>& entries)
{
    qint64 units = 0;
    for (const local::LocalEntry& entry : entries) {
        units +=
            entry.path.size() + entry.title.size() + entry.album.size() + entry.cover.size() + entry.albumArtist.size();
        for (const QString& artist : entry.artists) units += artist.size();
    }
    return units * 2;
}

struct LoadFigures {
    qint64 nanoseconds = 0;
    qint64 cpuNanoseconds = 0;  // of the whole process
    double longestStallMs = 0;
    double longestBusyMs = 0;
    double mainCpuMs = 0;
    qint64 bytesRead = 0;  // from files, by the whole process
    QString error;
};

// The longest gap of the timer while the main loop has nothing to do: what
// the machine's scheduler alone costs.
double idleStallMs(int ms)
{
    StallMeter stalls;
    QEventLoop idle;
    QTimer::singleShot(ms, &idle, &QEventLoop::quit);
    idle.exec();
    return stalls.longestMs();
}

LoadFigures timedLoad(AppState& state)
{
    LoadFigures figures;
    StallMeter stalls;
    const qint64 readBefore = bytesRead();
    const qint64 cpuBefore = processCpuNanoseconds();
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(loadLibrary(&state, &figures.error));
    figures.nanoseconds = timer.nsecsElapsed();
    figures.cpuNanoseconds = processCpuNanoseconds() - cpuBefore;
    figures.bytesRead = bytesRead() - readBefore;
    figures.longestStallMs = stalls.longestMs();
    figures.longestBusyMs = stalls.longestBusyMs();
    figures.mainCpuMs = stalls.busyTotalMs();
    return figures;
}

// The library page's snapshot of the local source (its tracks, albums and
// artists), built from nothing as when the page is first shown.
LoadFigures timedSnapshot(AppState& state)
{
    LoadFigures figures;
    StallMeter stalls;
    QElapsedTimer timer;
    timer.start();
    const std::shared_ptr<SourceLibrary> snapshot = state.library();
    if (!snapshot) {
        figures.error = QStringLiteral("no library snapshot");
        return figures;
    }
    // The load starts on the next turn of the loop and ends with the artists.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (snapshot->loading.isEmpty() && !snapshot->artists->isEmpty()) loop.quit();
    });
    poll.start(1);
    loop.exec();
    figures.nanoseconds = timer.nsecsElapsed();
    figures.longestStallMs = stalls.longestMs();
    figures.longestBusyMs = stalls.longestBusyMs();
    figures.mainCpuMs = stalls.busyTotalMs();
    return figures;
}

bool measure(int count)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("music"));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    std::printf("%d files in %d album folders\n", count, (count + bench::kTracksPerAlbum - 1) / bench::kTracksPerAlbum);

    QElapsedTimer timer;
    timer.start();
    const QStringList paths = bench::generateLibrary(root, count);
    if (paths.size() != count) {
        std::fprintf(stderr, "could not write the library\n");
        return false;
    }
    std::printf("  generated in %.1f s\n", double(timer.elapsed()) / 1000);

    timer.restart();
    qsizetype titleLength = 0;
    for (const QString& path : paths) {
        const TagLib::FileRef ref(QFile::encodeName(path).constData());
        if (!ref.isNull() && ref.tag()) titleLength += qsizetype(ref.tag()->title().size());
    }
    const qint64 floor = timer.nsecsElapsed();
    report("floor: TagLib open + read tag", floor, count);

    timer.restart();
    qsizetype firstCount = local::scanFolders({root}, cache).size();
    report("scan, first run (covers written)", timer.nsecsElapsed(), count);

    timer.restart();
    const QList<local::LocalEntry> sequential = local::scanFolders({root}, cache, 1);
    const qint64 oneThread = timer.nsecsElapsed();
    report("scan on one thread, covers kept", oneThread, count);

    const qint64 readAtFullScan = bytesRead();
    timer.restart();
    QList<local::LocalEntry> parallel = local::scanFolders({root}, cache);
    const qint64 allThreads = timer.nsecsElapsed();
    const QByteArray cores = QByteArray::number(QThread::idealThreadCount());
    report(("scan on " + cores + " threads, covers kept").constData(), allThreads, count);
    reportRatio("scan on one thread", oneThread, floor);
    reportRatio(("scan on " + cores + " threads").constData(), allThreads, floor);
    const bool same = sequential == parallel;
    if (!same) std::fprintf(stderr, "the parallel scan differs from the sequential one\n");
    const qint64 textBytes = recordTextBytes(parallel);
    {
        const local::LocalIndex previous(parallel);
        const qint64 readBefore = bytesRead();
        const qint64 cpuBefore = processCpuNanoseconds();
        timer.restart();
        const QList<local::LocalEntry> again = local::scanFolders({root}, cache, 0, &previous);
        report("scan of unchanged files over the previous index", timer.nsecsElapsed(), count);
        std::printf("  %-44s %9.1f ms\n", "  processor time of it (all threads)",
                    double(processCpuNanoseconds() - cpuBefore) / 1e6);
        // Only listings and stats: no file is opened for its tags.
        std::printf("  %-44s %9.1f KiB  (%.1f MiB for the scan before)\n", "  bytes read from files by it",
                    double(bytesRead() - readBefore) / 1024, double(readBefore - readAtFullScan) / (1 << 20));
        if (again != parallel) std::fprintf(stderr, "the scan over the previous index differs from a full one\n");
    }
    parallel.clear();

    qsizetype sourceCount = 0;
    {
        LocalSource source({root}, cache);
        QString error;
        timer.restart();
        QCoro::waitFor(scanSource(&source, &error));
        report("LocalSource::scan, covers kept (with index)", timer.nsecsElapsed(), count);
        if (!error.isEmpty()) std::fprintf(stderr, "scan failed: %s\n", qPrintable(error));
        sourceCount = source.trackCount();
    }

    // The program's own settings and caches live in the temporary folder too.
    const QByteArray home = QFile::encodeName(dir.filePath(QStringLiteral("home")));
    qputenv("APPDATA", home);
    qputenv("HOME", home);
    qputenv("LOCALAPPDATA", home);
    Json folders = Json::array({json::toStd(root)});
    files::writeWhole(AppState::_prefsPath(), QByteArray::fromStdString(json::dump(Json{{"musicFolders", folders}})));
    qsizetype albumCount = 0;
    {
        AppState state;
        const double before = residentKiB();
        const LoadFigures load = timedLoad(state);
        report("AppState::loadLibrary to the album list", load.nanoseconds, count);
        QThreadPool::globalInstance()->waitForDone();
        const double loaded = residentKiB();
        // Rescans of the same unchanged files take the tags of the scan before.
        constexpr int kRescans = 3;
        QList<LoadFigures> rescans;
        for (int i = 0; i < kRescans; ++i) {
            rescans << timedLoad(state);
            report(QStringLiteral("rescan %1 of unchanged files").arg(i + 1).toUtf8().constData(),
                   rescans.last().nanoseconds, count);
            std::printf("  %-44s %9.1f ms\n", "  processor time of it (all threads)",
                        double(rescans.last().cpuNanoseconds) / 1e6);
            QThreadPool::globalInstance()->waitForDone();
        }
        const double rescannedAsLeft = residentKiB(false);
        const double rescanned = residentKiB();
        std::printf(
            "  longest main-loop stall, %-19s %9.1f ms  (busy %.1f ms; main thread CPU %.1f ms in all; "
            "%.1f MiB read from files)\n",
            "first load", load.longestStallMs, load.longestBusyMs, load.mainCpuMs, double(load.bytesRead) / (1 << 20));
        for (int i = 0; i < kRescans; ++i) {
            const LoadFigures& figures = rescans[i];
            std::printf(
                "  longest main-loop stall, rescan %d%-11s %9.1f ms  (busy %.1f ms; main thread CPU %.1f ms in "
                "all; %.1f MiB read from files)\n",
                i + 1, "", figures.longestStallMs, figures.longestBusyMs, figures.mainCpuMs,
                double(figures.bytesRead) / (1 << 20));
        }
        std::printf("  %-44s %9.1f ms\n", "longest gap of an idle main loop (2 s)", idleStallMs(2000));
        const LoadFigures snapshot = timedSnapshot(state);
        report("library page snapshot of the local source", snapshot.nanoseconds, count);
        std::printf("  longest main-loop stall, %-19s %9.1f ms  (busy %.1f ms; main thread CPU %.1f ms in all)\n",
                    "library page", snapshot.longestStallMs, snapshot.longestBusyMs, snapshot.mainCpuMs);
        const double libraryBytes = (loaded - before) * 1024;
        std::printf("  %-44s %9.1f MiB  %6.0f bytes per track\n", "resident memory of the loaded library",
                    libraryBytes / (1 << 20), libraryBytes / count);
        std::printf("  %-44s %9.1f MiB  %6.0f bytes per track\n", "  of which record text (UTF-16)",
                    double(textBytes) / (1 << 20), double(textBytes) / count);
        std::printf("  %-44s %9.1f MiB  %6.0f bytes per track\n", "  beyond the record text",
                    (libraryBytes - double(textBytes)) / (1 << 20), (libraryBytes - double(textBytes)) / count);
        std::printf("  %-44s %9.1f MiB (%.1f MiB after the first load; %.1f MiB before freed heap went back)\n",
                    "resident memory after three rescans", rescanned / 1024, loaded / 1024, rescannedAsLeft / 1024);
        for (const LoadFigures& figures : QList<LoadFigures>{load} + rescans) {
            if (!figures.error.isEmpty()) std::fprintf(stderr, "library load failed: %s\n", qPrintable(figures.error));
        }
        albumCount = state.localAlbums().size();
        state.dispose();
    }

    const bool complete = firstCount == count && sourceCount == count && titleLength > 0 && same &&
                          albumCount == (count + bench::kTracksPerAlbum - 1) / bench::kTracksPerAlbum;
    if (!complete) std::fprintf(stderr, "scan results are incomplete\n");
    return complete;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<long> counts =
        bench::counts(argc, argv, "bench_local_scan [file count ...]   (default: 10000 100000)", {10000, 100000}, 8);
    bool complete = true;
    for (const long count : counts) complete = measure(int(count)) && complete;
    return complete ? 0 : 1;
}

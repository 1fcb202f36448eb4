// The songs tab of a library of 50,000 songs (or the count given): the time to
// build its rows (sort, month groups, texts), the first paint of the tab, the
// time until its rows show and the longest stall of the window meanwhile, the
// frame cost of a fling across the whole list and of a slow scroll, and the
// memory the tab adds.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <malloc.h>
#include <vector>

#include "l10n/l10n.h"
#include "pages/library/songs_body.h"
#include "pages/library/songs_model.h"
#include "state/source_library.h"
#include "support/view_fixture.h"
#include "ui/painted_list.h"
#include "ui/theme.h"

#include "bench_args.h"

namespace {

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// The resident memory of the process in KiB, after the allocator handed
// back what it could.
long residentKiB()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The bytes the allocator has handed out and not got back.
double heapMiB() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// Songs of a few hundred artists and albums, added over eight years (one in
// fifty without a date), with the names of the fixture's tracks.
QList<data::Track> generated(const QList<data::Track>& models, int count)
{
    QList<data::Track> tracks;
    tracks.reserve(count);
    const QDateTime start(QDate(2026, 12, 1), QTime(12, 0));
    for (int i = 0; i < count; ++i) {
        data::Track t = models[i % models.size()];
        t.name += QStringLiteral(" ") + QString::number(i);
        t.album += QStringLiteral(" ") + QString::number(i / 12);
        if (t.track) {
            t.track->id += QStringLiteral("-") + QString::number(i);
            t.track->name = t.name;
        }
        t.seconds = 120 + (i * 37) % 300;
        t.added = i % 50 == 7 ? std::nullopt : std::optional(start.addSecs(-qint64(i) * 5000 - (i * 7919) % 4000));
        tracks << t;
    }
    // Not in the order they were added.
    std::reverse(tracks.begin(), tracks.begin() + count / 3);
    return tracks;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const long count = bench::counts(argc, argv, "bench_library_songs [songs]", {50000})[0];
    QTextStream out(stdout);
    l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    theme::apply(0);

    FixtureApp app;
    const std::shared_ptr<SourceLibrary> snapshot = app->library();
    QElapsedTimer timer;
    timer.start();
    while ((snapshot->loading.contains(SourceLibrary::kTracks) || snapshot->tracks->isEmpty()) &&
           timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (snapshot->tracks->isEmpty()) {
        out << "the fixture's library did not load\n";
        return 1;
    }
    const FrozenList<data::Track> tracks = freeze(generated(*snapshot->tracks, int(count)));

    // Building the rows alone, a few times, and its two main steps.
    std::vector<double> builds, sorts, groups;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        const library::SongsModel model = library::buildSongs(tracks, l10n::L(), QDate::currentDate());
        builds.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const QList<data::Track> sorted = library::_byAdded(*tracks);
        sorts.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const QList<library::SongGroup> months = library::_months(sorted, l10n::L(), QDate::currentDate());
        groups.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const long before = residentKiB();
    const double heapBefore = heapMiB();
    snapshot->tracks = tracks;
    QWidget window;
    window.resize(1208, 900);
    timer.restart();
    auto* body = new library::SongsBody(*app, &window);
    body->setGeometry(window.rect());
    window.show();
    QWidget* viewport = body->list()->viewport();
    QImage frame(viewport->size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    // The frame's fill stands for the window's background under the list:
    // the viewport is drawn over it as it is in the window, not as a window
    // of its own that would fill its background first.
    const auto paintFrame = [&] {
        frame.fill(QColor::fromRgba(theme::P.bg));
        viewport->render(&frame, {}, {}, QWidget::DrawChildren);
    };
    paintFrame();
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    // A long list's rows are built on a worker thread: the window keeps
    // running its loop (each turn timed) until they come, then paints them.
    double longestTurnMs = 0;
    QElapsedTimer turn;
    while (body->building() && timer.elapsed() < 10000) {
        turn.start();
        QApplication::processEvents();
        longestTurnMs = std::max(longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
        QThread::msleep(1);
    }
    turn.start();
    paintFrame();
    longestTurnMs = std::max(longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
    const double rowsMs = double(timer.nsecsElapsed()) / 1e6;
    QApplication::processEvents();
    const long after = residentKiB();
    const double heapAfter = heapMiB();

    QScrollBar* bar = body->list()->verticalScrollBar();
    const auto run = [&](int frames, const std::function<int(int)>& offset) {
        std::vector<double> times;
        times.reserve(size_t(frames));
        for (int i = 0; i < frames; ++i) {
            bar->setValue(offset(i));
            timer.restart();
            paintFrame();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        return times;
    };
    // An empty frame: what filling and handing over the picture costs alone.
    const std::vector<double> floor = run(200, [&](int) { return bar->maximum(); });
    // Quick flings, 150 px a frame (9,000 px a second at 60 frames a
    // second), one after another from the top across the whole list: 60
    // flings of 50 frames each, spread evenly over the list.
    constexpr int kFlings = 60;
    constexpr int kFlingFrames = 50;
    const std::vector<double> fling = run(kFlings * kFlingFrames, [&](int i) {
        const int start = int(double(bar->maximum() - kFlingFrames * 150) * (i / kFlingFrames) / (kFlings - 1));
        return start + (i % kFlingFrames + 1) * 150;
    });
    // Across the whole list in 3,000 frames (868 px a frame for 50,000
    // songs): every frame shows only rows that were not in view before.
    constexpr int kSweep = 3000;
    const std::vector<double> sweep =
        run(kSweep, [&](int i) { return int(double(bar->maximum()) * (i + 1) / kSweep); });
    // A slow scroll back up, 40 px a frame.
    const std::vector<double> slow = run(1500, [&](int) { return bar->value() - 40; });

    out << "songs tab, " << count << " songs in " << body->model().groups.size() << " months, list "
        << viewport->width() << " x " << viewport->height() << " at ratio 2\n";
    out << "rows built (sort, groups, texts): median " << percentile(builds, 0.5) << " ms, max "
        << percentile(builds, 1.0) << " ms (sort " << percentile(sorts, 0.5) << " ms, month groups "
        << percentile(groups, 0.5) << " ms)\n";
    out << "first paint (the body built and its first frame): " << firstMs << " ms\n";
    out << "rows shown (built off the window's thread, then painted): " << rowsMs
        << " ms after the start; the longest turn of the window's loop meanwhile " << longestTurnMs << " ms\n";
    out << "empty frame (fill and render, no rows): p50 " << percentile(floor, 0.5) << " ms\n";
    out << "fling across the list (" << kFlings << " flings of " << kFlingFrames << " frames at 150 px a frame): p50 "
        << percentile(fling, 0.5) << " ms, p99 " << percentile(fling, 0.99) << " ms\n";
    out << "sweep across the list (" << kSweep << " frames, " << bar->maximum() / kSweep
        << " px a frame, all rows new each frame): p50 " << percentile(sweep, 0.5) << " ms, p99 "
        << percentile(sweep, 0.99) << " ms\n";
    out << "slow scroll (1500 frames, 40 px a frame): p50 " << percentile(slow, 0.5) << " ms, p99 "
        << percentile(slow, 0.99) << " ms\n";
    out << "memory added by the tab: " << heapAfter - heapBefore << " MiB of heap in use, " << (after - before) / 1024.0
        << " MiB resident\n";
    return 0;
}

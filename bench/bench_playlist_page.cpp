// The playlist page over a playlist of 10,000 tracks (or the count given):
// the time of each keystroke in the filter box (the rows worked out anew,
// the table refilled and its next frame painted) and of the row filter
// alone, the sorts, and the frame cost of scrolling the table.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextStream>
#include <algorithm>
#include <vector>

#include "l10n/l10n.h"
#include "pages/playlist/playlist_filter_box.h"
#include "pages/playlist/playlist_page.h"
#include "pages/playlist/playlist_rows.h"
#include "support/view_fixture.h"
#include "ui/input_box.h"
#include "ui/painted_list.h"
#include "ui/text_tabs.h"
#include "ui/theme.h"

#include "bench_args.h"

namespace {

// Sorts its own copy, so the caller's samples keep their order, and takes the nearest rank for p
// from 0 to 1. With 160 samples, 0.99 gives 157.41, plus 0.5 is 157.91, so index 157. There must
// be at least one value: size() - 1 wraps around on an empty vector.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// The fixture's tracks over and over, each a track of its own.
playlist::PlaylistData generated(const ViewFixture& fixture, int count)
{
    // The list must not be empty, as the loop below takes each index modulo its size.
    const QList<data::Track> models = fixture.entries(fixture.catalogue().trackIds());
    playlist::PlaylistData data;
    data.name = QStringLiteral("Everything");
    data.origin = QStringLiteral("playlist:fixture/everything");
    data.rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        data::Track t = models[i % models.size()];
        // The row's number sets repeats of one fixture track apart: row 12 gets " 12" on its name
        // and, where it has a track record, "-12" on the id. The record's name is then set to the
        // same text, so both agree.
        t.name += QStringLiteral(" ") + QString::number(i);
        if (t.track) {
            t.track->id += QStringLiteral("-") + QString::number(i);
            t.track->name = t.name;
        }
        // The dates cycle from 2 to 8 days ago.
        data.rows << playlist::PlaylistRow{QStringLiteral("%1 days ago").arg(i % 7 + 2), t};
    }
    return data;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform as it is built. It replaces a
    // value set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const long count = bench::counts(argc, argv, "bench_playlist_page [tracks]", {10000})[0];
    QTextStream out(stdout);
    l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    theme::apply(0);

    FixtureApp app;
    const playlist::PlaylistData data = generated(app.fixture, int(count));

    QWidget window;
    window.resize(1400, 900);
    QElapsedTimer timer;
    // Started before the page is built, so the first figure holds construction, layout and show as
    // well as the paint.
    timer.start();
    // The window owns the page. It is declared after app and data and so is destroyed before them,
    // taking the page along while both still exist.
    auto* page =
        new playlist::PlaylistPage(*app, data, QStringLiteral("fixture/playlist/everything"), nullptr, &window);
    page->setGeometry(window.rect());
    window.show();
    QWidget* viewport = page->list()->viewport();
    // Twice the viewport in each direction, with the matching pixel ratio, so painting keeps
    // logical coordinates but fills four device pixels for each one. Taken once after show(); a
    // later resize of the viewport would need a new image.
    QImage frame(viewport->size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    // Paints at once, without waiting for a paint event. DrawChildren alone leaves out the window
    // background, so the fill is what wipes the previous frame.
    const auto paintFrame = [&] {
        frame.fill(QColor::fromRgba(theme::P.bg));
        viewport->render(&frame, {}, {}, QWidget::DrawChildren);
    };
    paintFrame();
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    // Runs what showing the window left queued, so that it falls neither in the first paint nor in
    // the first keystroke.
    QApplication::processEvents();

    // Typing a query one key at a time, then taking it back: each step
    // refreshes the page from its text and paints the table's next frame.
    const QString query = QStringLiteral("harbour lights 1");
    QLineEdit* editor = page->filterBox()->input()->editor();
    std::vector<double> keystrokes, refreshes, filters;
    // One start gives two readings: after setText, then after the paint, so a keystroke's time
    // includes its refresh. The filter is then timed by itself with the same text, outside both.
    const auto keystroke = [&](const QString& text) {
        timer.restart();
        editor->setText(text);
        refreshes.push_back(double(timer.nsecsElapsed()) / 1e6);
        paintFrame();
        keystrokes.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const QList<int> shown = playlist::_rows(data, text, 0, {});
        filters.push_back(double(timer.nsecsElapsed()) / 1e6);
        Q_UNUSED(shown);
    };
    // The query has 16 characters, so a round is 16 keys forward and 16 back, and five rounds give
    // 160 samples. Each round ends on the empty text, which leaves the table unfiltered for the
    // scrolling below.
    for (int round = 0; round < 5; ++round) {
        for (int i = 1; i <= query.size(); ++i) keystroke(query.left(i));
        for (int i = query.size() - 1; i >= 0; --i) keystroke(query.left(i));
    }

    // The sorts over the whole playlist.
    std::vector<double> sorts;
    for (int round = 0; round < 5; ++round)
        for (int sort : {playlist::kSortTitle, playlist::kSortAlbum}) {
            // Calls the row function directly, so neither the page nor its table takes part. Two
            // sorts in five rounds make ten samples.
            timer.restart();
            const QList<int> shown = playlist::_rows(data, QString(), sort, {});
            sorts.push_back(double(timer.nsecsElapsed()) / 1e6);
            Q_UNUSED(shown);
        }
    page->sortTabs()->setSelected(0);

    // Scrolling the whole table: flings of 150 px a frame from the top, and
    // a sweep where every frame shows rows not in view before.
    QScrollBar* bar = page->list()->verticalScrollBar();
    // The bar moves before the timer restarts, so a sample holds the paint and not the work done
    // by setValue. The bar clamps offsets to its own range.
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
    constexpr int kFlings = 40;
    constexpr int kFlingFrames = 50;
    // The integer division i / 50 picks the fling and i % 50 the frame in it. Fling 0 runs from
    // 150 to 7500 px; fling 39 starts at the maximum less 7500 and ends on the maximum. On a table
    // that scrolls less than 7500 px the starts turn negative and the bar clamps them.
    const std::vector<double> fling = run(kFlings * kFlingFrames, [&](int i) {
        const int start = int(double(bar->maximum() - kFlingFrames * 150) * (i / kFlingFrames) / (kFlings - 1));
        return start + (i % kFlingFrames + 1) * 150;
    });
    constexpr int kSweep = 2000;
    const std::vector<double> sweep =
        run(kSweep, [&](int i) { return int(double(bar->maximum()) * (i + 1) / kSweep); });

    out << "playlist page, " << count << " tracks, table " << viewport->width() << " x " << viewport->height()
        << " at ratio 2\n";
    out << "first paint (the page built and the table's first frame): " << firstMs << " ms\n";
    out << "filter keystroke (" << keystrokes.size() << " keys: rows, table and its frame): p50 "
        << percentile(keystrokes, 0.5) << " ms, p99 " << percentile(keystrokes, 0.99) << " ms, max "
        << percentile(keystrokes, 1.0) << " ms (goal: under 16 ms)\n";
    out << "page refresh of a keystroke (without the frame): p50 " << percentile(refreshes, 0.5) << " ms, p99 "
        << percentile(refreshes, 0.99) << " ms\n";
    out << "row filter alone: p50 " << percentile(filters, 0.5) << " ms, p99 " << percentile(filters, 0.99) << " ms\n";
    // At 1.0 percentile gives the largest sample: of ten, 9 + 0.5 is cut to index 9.
    out << "sort by title or album: p50 " << percentile(sorts, 0.5) << " ms, max " << percentile(sorts, 1.0) << " ms\n";
    out << "fling across the table (" << kFlings << " flings of " << kFlingFrames << " frames at 150 px a frame): p50 "
        << percentile(fling, 0.5) << " ms, p99 " << percentile(fling, 0.99) << " ms\n";
    out << "sweep across the table (" << kSweep << " frames, all rows new each frame): p50 " << percentile(sweep, 0.5)
        << " ms, p99 " << percentile(sweep, 0.99) << " ms\n";
    return 0;
}

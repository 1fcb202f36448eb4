// Typing in the search page over a big local library (100,000 generated
// tagged MP3 files by default, ten per album folder): the root view in a
// 1280 x 800 window on "/search" once the library is scanned, a query typed
// and erased a key at a time, each key waiting for its results. For each key:
// the time from the key to the results shown (the page waits 450 ms after a
// key before it searches), the longest turn of the main loop from the key
// until a second after the results (a 1 ms timer on the loop notes its
// lateness), the main thread's own processor time within that turn and the
// most processor time within any turn, which a busy machine does not stretch.
// Usage: bench_library_search [file count]
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_args.h"
#include "music/local/local_source.h"
#include "pages/search/search_page.h"
#include "pages/search/search_results.h"
#include "shell/melvanto.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "support/library_home.h"
#include "support/playback_bench.h"
#include "support/stall_meter.h"
#include "ui/fonts.h"

namespace {

using bench::StallMeter;
using bench::waitFor;
using bench::waitMs;

constexpr int kSettleMs = 1000;
constexpr int kResultsTimeoutMs = 30 * 1000;
constexpr int kScanTimeoutMs = 10 * 60 * 1000;

// A key as the window hands it to the focused field: posted, so that it is
// taken in a turn of the loop like one from the window system.
void postKey(QWidget* target, Qt::Key key, const QString& text)
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

// Whether the field holds `typed` and the page shows what it asks for: the
// results of the query, or the idle body for an empty field.
bool shows(RemoteSearchPage* page, const QString& typed)
{
    if (page->editor()->text() != typed || page->searchPending()) return false;
    const QString wanted = typed.trimmed();
    if (wanted.isEmpty()) return page->idle() != nullptr;
    SearchResults* results = page->results();
    return results && results->query() == wanted && results->loaded();
}

struct Key {
    Qt::Key key;
    QString text;
};

// "track 1" typed, erased, then "album 99" typed: the first letters match
// every file.
QList<Key> keys()
{
    QList<Key> keys;
    const auto type = [&keys](const QString& text) {
        for (const QChar c : text) keys.append({Qt::Key(c.toUpper().unicode()), QString(c)});
    };
    type(QStringLiteral("track 1"));
    for (int i = 0; i < 7; ++i) keys.append({Qt::Key_Backspace, QString()});
    type(QStringLiteral("album 99"));
    return keys;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool measure(int count)
{
    QTemporaryDir dir;
    if (bench::prepareLibraryHome(dir.path(), count, "the search page").isEmpty()) return false;
    QElapsedTimer timer;

    timer.start();
    auto* root = new Melvanto;
    root->resize(1280, 800);
    root->show();
    AppState& app = root->app();
    if (!waitFor([&] { return app.localSource() && app.localSource()->trackCount() == count; }, kScanTimeoutMs)) {
        std::fprintf(stderr, "the library did not load\n");
        return false;
    }
    std::printf("  start to the scanned library %8.1f s\n", double(timer.elapsed()) / 1000);
    app.go(Route::search().text());
    RemoteSearchPage* page = nullptr;
    if (!waitFor([&] { return (page = root->findChild<RemoteSearchPage*>()) && page->isVisible(); }, 10000)) {
        std::fprintf(stderr, "the search page did not show\n");
        return false;
    }
    page->editor()->setFocus();
    waitMs(2 * kSettleMs);

    bool complete = true;
    std::vector<double> answers;
    double longestBusy = 0;
    double longestTurn = 0;
    QString field;
    for (const Key& key : keys()) {
        if (key.key == Qt::Key_Backspace)
            field.chop(1);
        else
            field += key.text;
        StallMeter stalls;
        timer.restart();
        postKey(page->editor(), key.key, key.text);
        // Polled every millisecond: the time the results show, not the poll.
        while (!shows(page, field) && timer.elapsed() < kResultsTimeoutMs) waitMs(1);
        const double shownMs = double(timer.nsecsElapsed()) / 1e6;
        const bool shown = shows(page, field);
        waitMs(kSettleMs);
        stalls.stop();
        std::printf(
            "  %-10s shown after %6.1f ms   longest turn %6.1f ms (busy %5.1f ms; longest busy turn %5.1f ms)\n",
            qPrintable(QLatin1Char('"') + field + QLatin1Char('"')), shownMs, stalls.longestMs(),
            stalls.busyInLongestMs(), stalls.longestBusyMs());
        if (!shown) {
            std::fprintf(stderr, "the results of \"%s\" did not show\n", qPrintable(field));
            complete = false;
        }
        if (!field.trimmed().isEmpty()) answers.push_back(shownMs);
        longestBusy = std::max(longestBusy, stalls.longestBusyMs());
        longestTurn = std::max(longestTurn, stalls.longestMs());
    }
    std::printf("  results shown after a key: median %.1f ms, max %.1f ms (the page waits %d ms)\n", median(answers),
                *std::max_element(answers.begin(), answers.end()), RemoteSearchPage::kDebounceMs);
    std::printf("  longest turn of any key %.1f ms; longest busy turn %.1f ms\n", longestTurn, longestBusy);
    std::printf("  goals: every key's longest busy turn < 8 ms; results within %d ms of a key\n",
                RemoteSearchPage::kDebounceMs + 50);
    root->dispose();
    delete root;
    return complete;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const long count = bench::counts(argc, argv, "bench_library_search [file count]   (default: 100000)", {100000})[0];
    QTemporaryDir home;
    bench::prepareLibraryRun(home.path());
    QApplication application(argc, argv);
    theme::loadFonts();
    return measure(int(count)) ? 0 : 1;
}

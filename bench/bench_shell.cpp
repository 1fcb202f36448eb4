// Prints, for the whole shell over the view fixture's state: the time from a
// click on a rail button to the first paint of the page it opens, and the
// CPU time the process spends per second while the shell is shown and idle
// (with nothing queued, and with a paused queue in the mini player).
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <ctime>

#include "bench_args.h"
#include "l10n/l10n.h"
#include "shell/page_host.h"
#include "shell/rail.h"
#include "shell/shell.h"
#include "support/fixture_texts.h"
#include "support/view_fixture.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/theme.h"

namespace {

constexpr int kClicks = 40;
constexpr int kIdleMs = 3000;
constexpr int kPaintWaitMs = 2000;

double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// Notes the first paint of the page the host shows, or of anything in it,
// once it is another page than the one shown before the click.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(PageHost* host) : host_(host) {}
    QWidget* before = nullptr;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || painted) return false;
        QWidget* page = host_->currentPage();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (page && page != before && widget && (widget == page || page->isAncestorOf(widget))) painted = true;
        return false;
    }

private:
    PageHost* host_;
};

// Runs the event loop (sleeping while nothing happens) for the time.
void run(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double idleCpuPerSecond()
{
    run(800);
    const double start = cpuMs();
    QElapsedTimer wall;
    wall.start();
    run(kIdleMs);
    return (cpuMs() - start) * 1000.0 / wall.elapsed();
}

}  // namespace

int main(int argc, char** argv)
{
    bench::noArguments(argc, argv, "bench_shell");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    theme::loadFonts();
    l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
    QTextStream out(stdout);

    FixtureApp app;
    QWidget window;
    window.resize(1280, 900);
    auto* shell = new Shell(*app, &window);
    shell->setGeometry(window.rect());
    window.show();
    run(500);

    // Rail click to the new page's first paint.
    FirstPaint watcher(shell->pageHost());
    application.installEventFilter(&watcher);
    QList<double> times;
    const QStringList buttons{QStringLiteral("gear"), QStringLiteral("library"), QStringLiteral("search"),
                              QStringLiteral("home")};
    for (int i = 0; i < kClicks; ++i) {
        shell::NavBtn* button = shell->rail()->button(buttons[i % buttons.size()]);
        watcher.before = shell->pageHost()->currentPage();
        watcher.painted = false;
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->mapTo(&window, button->rect().center()));
        while (!watcher.painted && timer.elapsed() < kPaintWaitMs) QCoreApplication::processEvents();
        if (!watcher.painted) {
            out << "no paint of the page within " << kPaintWaitMs << " ms after a click on "
                << buttons[i % buttons.size()] << '\n';
            return 1;
        }
        times << timer.nsecsElapsed() / 1e6;
        run(400);
    }
    application.removeEventFilter(&watcher);
    std::sort(times.begin(), times.end());
    out << "rail click to first paint of the new page (" << kClicks << " clicks): median "
        << QString::number(times[times.size() / 2], 'f', 2) << " ms, worst " << QString::number(times.last(), 'f', 2)
        << " ms\n";

    app->go(QStringLiteral("/library/albums"));
    const double empty = idleCpuPerSecond();
    out << "idle, nothing queued: " << QString::number(empty, 'f', 2) << " ms CPU per second; window ticker "
        << (motion::Ticker::of(&window)->active() ? "running" : "stopped") << '\n';

    app->playList(app.fixture.entries({view_fixture::kLrcTrack, view_fixture::kWordTimedTrack}));
    run(1500);
    app->pause();
    const double paused = idleCpuPerSecond();
    out << "idle, a paused queue in the mini player: " << QString::number(paused, 'f', 2)
        << " ms CPU per second; window ticker " << (motion::Ticker::of(&window)->active() ? "running" : "stopped")
        << '\n';
    out.flush();
    delete shell;
    return 0;
}

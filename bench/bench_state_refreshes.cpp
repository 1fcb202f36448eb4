// Prints how often views refresh while the state changes: the mini player and
// three views bound to different areas (the queue, the library, the playback
// position) over one real AppState, driven by position ticks and by queue
// changes, one change per turn of the event loop and ten per turn. Only the
// views of the changed area should refresh; position ticks refresh nothing
// and reach only the views that show the position.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include "state/app_state.h"
#include "ui/lyric_seg.h"
#include "ui/mini_player.h"
#include "ui/scrubber.h"
#include "ui/state_binding.h"

#include "bench_args.h"

namespace {

constexpr int kTicks = 2000;
constexpr int kQueueChanges = 500;
constexpr int kBurst = 10;

// A view that only counts: its refreshes come from its bindings, its position
// updates from the position notifier.
struct FixtureView {
    QString name;
    QWidget* widget = nullptr;
    int positionUpdates = 0;
};

class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Every refresh of the bindings below the view, its own included.
int refreshesBelow(QWidget* view)
{
    int total = 0;
    for (const StateBinding* binding : view->findChildren<StateBinding*>()) total += binding->refreshes();
    return total;
}

void settle()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

data::Track queueEntry(int i)
{
    Track track;
    track.id = QString::number(i);
    track.name = QStringLiteral("Track %1").arg(i);
    track.source = QStringLiteral("bench");
    track.duration = 240000;
    return data::Track::of(track);
}

QString perChange(int count, int changes) { return QString::number(double(count) / double(changes), 'f', 3); }

}  // namespace

int main(int argc, char** argv)
{
    bench::noArguments(argc, argv, "bench_state_refreshes");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    for (const char* name : {"APPDATA", "LOCALAPPDATA", "XDG_CACHE_HOME"}) qputenv(name, dir.path().toUtf8());
    QApplication application(argc, argv);
    QTextStream out(stdout);

    AppState app;
    app.addToQueue(queueEntry(0));

    QWidget window;
    window.resize(1280, 720);
    auto* bar = new MiniPlayer(app, false, false, &window);
    bar->setGeometry(0, 460, 1280, MiniPlayer::kHeight);
    QList<FixtureView> views{{QStringLiteral("queue list (queue)"), new QWidget(&window)},
                             {QStringLiteral("library grid (library)"), new QWidget(&window)},
                             {QStringLiteral("time label (playback, position)"), new QWidget(&window)}};
    new StateBinding(views[0].widget, app, StateArea::queue, [] {});
    new StateBinding(views[1].widget, app, StateArea::library, [] {});
    new StateBinding(views[2].widget, app, StateArea::playback, [] {});
    StateBinding::bindPosition(views[2].widget, app, [&views](double) { ++views[2].positionUpdates; });
    window.show();
    settle();

    PaintCounter seekPaints;
    bar->lyricSeg()->scrubber()->installEventFilter(&seekPaints);
    const auto refreshCounts = [&] {
        QList<int> counts{refreshesBelow(bar)};
        for (const FixtureView& view : views) counts << refreshesBelow(view.widget);
        return counts;
    };
    const auto row = [&](const QString& view, int count, int changes, const char* what) {
        out << "  " << view.leftJustified(34) << perChange(count, changes) << ' ' << what << '\n';
    };
    const auto print = [&](const QString& label, const QList<int>& before, int changes, qint64 nanoseconds) {
        const QList<int> after = refreshCounts();
        out << label << " (" << changes << ", " << QString::number(double(nanoseconds) / 1000.0 / changes, 'f', 1)
            << " us each):\n";
        row(QStringLiteral("mini player"), after[0] - before[0], changes, "refreshes each");
        for (qsizetype i = 0; i < views.size(); ++i)
            row(views[i].name, after[i + 1] - before[i + 1], changes, "refreshes each");
        out.flush();
    };

    // Position ticks, one per turn as the engine sends them.
    QList<int> before = refreshCounts();
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= kTicks; ++i) {
        app.setPosition(i * 0.1);
        settle();
    }
    print(QStringLiteral("position ticks"), before, kTicks, timer.nsecsElapsed());
    row(QStringLiteral("mini player seek bar"), seekPaints.count, kTicks, "repaints each");
    row(views[2].name, views[2].positionUpdates, kTicks, "position updates each");

    // Queue changes, one per turn.
    before = refreshCounts();
    timer.restart();
    for (int i = 1; i <= kQueueChanges; ++i) {
        app.addToQueue(queueEntry(i));
        settle();
    }
    print(QStringLiteral("queue changes, one per turn"), before, kQueueChanges, timer.nsecsElapsed());

    // Queue changes, several in one turn.
    before = refreshCounts();
    timer.restart();
    for (int i = 1; i <= kQueueChanges; ++i) {
        app.addToQueue(queueEntry(kQueueChanges + i));
        if (i % kBurst == 0) settle();
    }
    settle();
    print(QStringLiteral("queue changes, %1 per turn").arg(kBurst), before, kQueueChanges, timer.nsecsElapsed());

    delete bar;
    app.dispose();
    return 0;
}

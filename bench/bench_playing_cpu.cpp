// Prints what the whole program spends while a track plays and while it rests:
// the root view in a 1280 x 800 window over a local library of tagged files,
// a 4-minute track with a timed lyric file beside it played through libmpv's
// null output. For each state it prints the CPU time per second and the
// wake-ups per second (voluntary context switches) of every thread, grouped by
// thread name, and the window's paints per second:
//   playing on the library (albums tab), playing with the now-playing view
//   open on its lyrics, playing with the window minimised (the mini player's
//   lyric line), paused on the library, and idle on the albums tab after a
//   return to it from the songs tab.
// Usage: bench_playing_cpu [seconds per state, default 30]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>

#include "bench_args.h"
#include "music/mpv_player.h"
#include "shell/melvanto.h"
#include "state/app_state.h"
#include "support/playback_bench.h"
#include "support/tagged_audio.h"
#include "support/task_wait.h"
#include "support/wav_file.h"
#include "ui/fonts.h"

namespace {

using bench::waitFor;
using bench::waitMs;

constexpr int kAlbums = 24;
constexpr int kTrackSeconds = 240;
constexpr int kLyricLines = 60;
constexpr int kRate = 8000;
const QString kLongTitle = QStringLiteral("Long song");

// What one thread has spent so far.
struct ThreadUse {
    QString name;
    double cpuMs = 0;
    qint64 wakeUps = 0;
};

QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    // /proc files report no size: read until the end.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every thread of the process by its id: run time from schedstat (ns) and
// voluntary context switches from status, each one a sleep that ended.
QMap<QString, ThreadUse> threadUse()
{
    QMap<QString, ThreadUse> use;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString base = tasks.filePath(tid);
        ThreadUse u;
        u.name = QString::fromUtf8(readProcFile(base + QStringLiteral("/comm")).trimmed());
        u.cpuMs = readProcFile(base + QStringLiteral("/schedstat")).split(' ').value(0).toDouble() / 1e6;
        for (const QByteArray& line : readProcFile(base + QStringLiteral("/status")).split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:")) u.wakeUps = line.mid(24).trimmed().toLongLong();
        use.insert(tid, u);
    }
    return use;
}

struct StateFigures {
    double cpuMsPerSecond = 0;
    double wakeUpsPerSecond = 0;
    double paintsPerSecond = 0;
};

// The window's paint events, in all and by the class of the widget painted.
class WindowPaints : public QObject {
public:
    explicit WindowPaints(QWidget* window) : window_(window) {}
    int count = 0;
    QMap<QString, int> byClass;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == window_) {
                ++count;
                ++byClass[QString::fromLatin1(w->metaObject()->className())];
            }
        return false;
    }

private:
    QWidget* window_;
};

// Measures the state for `ms` and prints its lines: the process, then each
// thread name (pool threads share one) with how many threads carry it.
StateFigures measure(QTextStream& out, const QString& label, int ms, WindowPaints& paints)
{
    const QMap<QString, ThreadUse> before = threadUse();
    paints.count = 0;
    paints.byClass.clear();
    QElapsedTimer wall;
    wall.start();
    waitMs(ms);
    const double seconds = double(wall.elapsed()) / 1000.0;
    const QMap<QString, ThreadUse> after = threadUse();
    struct Group {
        int threads = 0;
        double cpuMs = 0;
        qint64 wakeUps = 0;
    };
    QMap<QString, Group> groups;
    Group total;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const ThreadUse start = before.value(it.key());
        const double cpu = it->cpuMs - start.cpuMs;
        const qint64 wakes = it->wakeUps - start.wakeUps;
        // The main thread's id is the process's.
        const QString name =
            it.key() == QString::number(QCoreApplication::applicationPid()) ? QStringLiteral("main thread") : it->name;
        Group& g = groups[name];
        ++g.threads;
        g.cpuMs += cpu;
        g.wakeUps += wakes;
        total.cpuMs += cpu;
        total.wakeUps += wakes;
    }
    const auto line = [&](const QString& name, const Group& g, int threads) {
        out << "  " << name.leftJustified(24) << QString::number(g.cpuMs / seconds, 'f', 2).rightJustified(8)
            << " ms CPU/s " << QString::number(double(g.wakeUps) / seconds, 'f', 1).rightJustified(8) << " wake-ups/s";
        if (threads > 1) out << " (" << threads << " threads)";
        out << '\n';
    };
    const StateFigures figures{total.cpuMs / seconds, double(total.wakeUps) / seconds, paints.count / seconds};
    out << label << ": " << QString::number(figures.cpuMsPerSecond, 'f', 2) << " ms CPU/s, "
        << QString::number(figures.wakeUpsPerSecond, 'f', 1) << " wake-ups/s, "
        << QString::number(figures.paintsPerSecond, 'f', 1) << " paints/s\n";
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        if (it->cpuMs > 0.005 * seconds || it->wakeUps > 0) line(it.key(), *it, it->threads);
    if (paints.count > 0) {
        out << "  paints/s by widget:";
        for (auto it = paints.byClass.cbegin(); it != paints.byClass.cend(); ++it)
            out << ' ' << it.key() << ' ' << QString::number(it.value() / seconds, 'f', 1) << ';';
        out << '\n';
    }
    out.flush();
    return figures;
}

QString lrcStamp(qint64 ms)
{
    return QStringLiteral("[%1:%2.%3]")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 10 % 100, 2, 10, QLatin1Char('0'));
}

// A library of short tagged albums and one long track with its timed lyrics.
bool writeLibrary(const QString& folder)
{
    for (int a = 0; a < kAlbums; ++a)
        for (int t = 1; t <= 2; ++t) {
            fixture::Tags tags;
            tags.title = QStringLiteral("Track %1").arg(t);
            tags.artists = {QStringLiteral("Artist %1").arg(a % 7)};
            tags.album = QStringLiteral("Album %1").arg(a);
            tags.date = QString::number(1990 + a);
            tags.track = t;
            if (!fixture::writeAudio(folder + QStringLiteral("/Album %1/%2.mp3").arg(a).arg(t), tags)) return false;
        }
    const QString base = folder + QStringLiteral("/Long/") + kLongTitle;
    QDir().mkpath(folder + QStringLiteral("/Long"));
    if (!writeWav(base + QStringLiteral(".wav"), kTrackSeconds * 1000, kRate, 1, 220.0)) return false;
    QString lrc;
    const qint64 step = qint64(kTrackSeconds) * 1000 / kLyricLines;
    for (int i = 0; i < kLyricLines; ++i)
        lrc +=
            lrcStamp(500 + i * step) + QStringLiteral("Line %1 of the long song, with a few more words in it\n").arg(i);
    return fixture::writeFile(base + QStringLiteral(".lrc"), lrc.toUtf8());
}

}  // namespace

int main(int argc, char** argv)
{
    const char* usage = "bench_playing_cpu [seconds per state, default 30]";
    const int ms = int(bench::counts(argc, argv, usage, {30}).front()) * 1000;
    QTemporaryDir dir;
    bench::prepareHeadlessRun(dir.path());
    qputenv("HOME", dir.path().toUtf8());
    QApplication application(argc, argv);
    MpvPlayer::prepareProcess();
    theme::loadFonts();
    QTextStream out(stdout);

    const QString music = dir.filePath(QStringLiteral("Music"));
    if (!writeLibrary(music)) {
        out << "the library could not be written\n";
        return 1;
    }
    auto* root = new Melvanto;
    root->resize(1280, 800);
    root->show();
    AppState& app = root->app();
    waitTask(app.addMusicFolder(music));
    if (!waitFor([&] { return app.library() && app.library()->tracks->size() == kAlbums * 2 + 1; }, 30000)) {
        out << "the library did not scan\n";
        return 1;
    }
    app.go(QStringLiteral("/library/albums"));
    WindowPaints paints(root);
    application.installEventFilter(&paints);

    // Idle first, as a person finds it after a start.
    waitMs(2000);
    measure(out, QStringLiteral("idle on the albums tab after the start"), ms, paints);

    data::Track longTrack;
    for (const data::Track& t : *app.library()->tracks)
        if (t.name == kLongTitle) longTrack = t;
    app.playList({longTrack});
    if (!waitFor([&] { return app.playing() && app.position() > 0.3 && app.lyricLines().size() == kLyricLines; },
                 15000)) {
        out << "the track did not start with its lyrics\n";
        return 1;
    }
    waitMs(1500);
    measure(out, QStringLiteral("playing, the library"), ms, paints);

    app.openNowPlaying(NpTab::lyrics);
    waitMs(1500);
    measure(out, QStringLiteral("playing, the now-playing view with lyrics"), ms, paints);
    app.closeNowPlaying();
    waitMs(1500);

    root->showMinimized();
    waitMs(1500);
    measure(out, QStringLiteral("playing, the window minimised"), ms, paints);
    root->showNormal();
    waitMs(1500);

    app.pause();
    waitMs(1500);
    measure(out, QStringLiteral("paused, the library"), ms, paints);

    app.go(QStringLiteral("/library/songs"));
    waitMs(1000);
    app.go(QStringLiteral("/library/albums"));
    waitMs(2000);
    measure(out, QStringLiteral("idle on the albums tab after a return from the songs tab"), ms, paints);
    out << "goals: now-playing view <= 20 ms CPU/s and <= 300 wake-ups/s; library <= 120 wake-ups/s; "
           "idle 0 paints/s and < 1 ms CPU/s\n";
    application.removeEventFilter(&paints);
    root->dispose();
    delete root;
    return 0;
}

// Prints what the whole program spends while a track plays and while it rests:
// the root view in a 1280 x 800 window over a local library of tagged files,
// a 4-minute 44.1 kHz stereo MP3 with a word-timed lyric file beside it,
// played once through PulseAudio (the running server, else a daemon of the
// bench's own with a null sink) and once through libmpv's null output, each
// in a process of its own. For each state it prints the CPU time per second
// and the wake-ups per second (voluntary and involuntary context switches) of
// every thread, grouped by thread name, and the window's paints per second:
//   playing on the library (albums tab), playing with the now-playing view
//   open on its lyrics, playing with the window minimised (the mini player's
//   lyric line), paused on the library, and idle on the albums tab after a
//   return to it from the songs tab.
// Through PulseAudio it first prints the time from Play to the first sound
// heard on the sink's monitor (parec), over a few starts.
// Usage: bench_playing_cpu [seconds per state, default 30]
//        bench_playing_cpu --write-track <file.mp3>   writes the track played
// bench/compare_playing_cpu.py runs it beside audacious on the same track.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>

#include "bench_args.h"
#include "music/mpv_player.h"
#include "shell/melvanto.h"
#include "state/app_state.h"
#include "support/playback_bench.h"
#include "support/pulse_server.h"
#include "support/tagged_audio.h"
#include "support/task_wait.h"
#include "support/tone_mp3.h"
#include "ui/fonts.h"

namespace {

using bench::waitFor;
using bench::waitMs;

constexpr int kAlbums = 24;
constexpr int kTrackSeconds = 240;
constexpr int kLyricLines = 60;
constexpr int kPlayStarts = 5;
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
// context switches from status: voluntary ones end a sleep, involuntary ones
// a turn taken away, and both cost a switch.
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
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                u.wakeUps += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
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

// A library of short tagged albums and one long track with its word-timed
// lyrics.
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
    if (!bench::writeToneMp3(base + QStringLiteral(".mp3"), kTrackSeconds)) return false;
    QString lrc;
    const qint64 step = qint64(kTrackSeconds) * 1000 / kLyricLines;
    for (int i = 0; i < kLyricLines; ++i) {
        const qint64 at = 500 + i * step;
        const QStringList words =
            QStringLiteral("Line %1 of the long song, with a few more words in it").arg(i).split(' ');
        lrc += lrcStamp(at);
        for (int w = 0; w < words.size(); ++w)
            lrc += QStringLiteral("<%1>").arg(lrcStamp(at + w * 400).mid(1).chopped(1)) + words[w] + ' ';
        lrc += '\n';
    }
    return fixture::writeFile(base + QStringLiteral(".lrc"), lrc.toUtf8());
}

// The sink's monitor as parec records it: whether a sound above the noise
// floor came since the last reset.
class SinkMonitor {
public:
    bool start()
    {
        recorder_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&recorder_, &QProcess::readyReadStandardOutput, [this] { read(); });
        recorder_.start(QStringLiteral("parec"), {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--raw"),
                                                  QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                                                  QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=5")});
        return recorder_.waitForStarted(5000);
    }
    ~SinkMonitor()
    {
        recorder_.kill();
        recorder_.waitForFinished();
    }
    void reset() { heard_ = false; }
    bool heard() const { return heard_; }

private:
    void read()
    {
        pending_ += recorder_.readAllStandardOutput();
        const qsizetype whole = pending_.size() / 2 * 2;
        const auto* samples = reinterpret_cast<const qint16*>(pending_.constData());
        for (qsizetype i = 0; i < whole / 2 && !heard_; ++i) heard_ = std::abs(int(samples[i])) > 300;
        pending_.remove(0, whole);
    }

    QProcess recorder_;
    QByteArray pending_;
    bool heard_ = false;
};

// Plays the track from its start a few times, each time opened afresh, and
// prints the time from the Play to the first sound on the sink's monitor.
void printPlayToSound(QTextStream& out, AppState& app, const data::Track& track)
{
    SinkMonitor monitor;
    if (!monitor.start()) {
        out << "play to sound: parec could not start (install pulseaudio-utils)\n";
        return;
    }
    QList<qint64> times;
    for (int round = 0; round < kPlayStarts; ++round) {
        // Silence first: whatever the sink still played before is past.
        waitMs(800);
        monitor.reset();
        QElapsedTimer clock;
        clock.start();
        app.playList({track});
        if (!waitFor([&] { return monitor.heard(); }, 10000)) {
            out << "play to sound: nothing was heard\n";
            return;
        }
        times << clock.elapsed();
        waitMs(700);
        // The next start opens the file afresh.
        app.clearQueue();
    }
    std::sort(times.begin(), times.end());
    out << "play to sound: median " << times[times.size() / 2] << " ms (" << times.front() << "-" << times.back()
        << " ms over " << times.size() << " starts)\n";
}

// The measured run of one output, in this process.
int playThrough(const QString& output, const QString& music, int ms);

// Runs playThrough for each output in a process of its own.
int playThroughEach(const QString& music, int seconds)
{
    QTextStream out(stdout);
    bench::PulseServer pulse;
    QString error;
    QStringList outputs;
    if (pulse.reach(error)) {
        outputs << QStringLiteral("pulse");
        out << (pulse.own() ? "PulseAudio: a daemon of the bench's own with a null sink\n"
                            : "PulseAudio: the server already running\n");
    } else {
        out << "PulseAudio skipped: " << error << '\n';
    }
    outputs << QStringLiteral("null");
    out.flush();
    int failures = 0;
    for (const QString& output : outputs) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--through"), output, music, QString::number(seconds)});
        if (!run.waitForStarted() || !run.waitForFinished(-1) || run.exitCode() != 0) ++failures;
    }
    return failures == 0 ? 0 : 1;
}

int playThrough(const QString& output, const QString& music, int ms)
{
    QTextStream out(stdout);
    out << "\n== through " << (output == QLatin1String("null") ? "libmpv's null output" : "PulseAudio") << " ==\n";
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
    QCoreApplication::instance()->installEventFilter(&paints);

    // Idle first, as a person finds it after a start.
    waitMs(2000);
    measure(out, QStringLiteral("idle on the albums tab after the start"), ms, paints);

    data::Track longTrack;
    for (const data::Track& t : *app.library()->tracks)
        if (t.name == kLongTitle) longTrack = t;
    if (output == QLatin1String("pulse")) printPlayToSound(out, app, longTrack);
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
    out << "goals: at or below audacious playing the same track (bench/compare_playing_cpu.py); now-playing view "
           "<= 20 ms CPU/s; idle 0 paints/s and < 1 ms CPU/s\n";
    QCoreApplication::instance()->removeEventFilter(&paints);
    root->dispose();
    delete root;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* usage = "bench_playing_cpu [seconds per state, default 30] | --write-track <file.mp3>";
    if (argc == 3 && qstrcmp(argv[1], "--write-track") == 0)
        return bench::writeToneMp3(QString::fromLocal8Bit(argv[2]), kTrackSeconds) ? 0 : 1;
    // A run through one output, started by the run below.
    if (argc == 5 && qstrcmp(argv[1], "--through") == 0) {
        const QString output = QString::fromLocal8Bit(argv[2]);
        const QString music = QString::fromLocal8Bit(argv[3]);
        const int ms = QByteArray(argv[4]).toInt() * 1000;
        QTemporaryDir dir;
        bench::prepareHeadlessRun(dir.path());
        qputenv("MELVANTO_AUDIO_OUTPUT", output.toUtf8());
        qputenv("HOME", dir.path().toUtf8());
        QApplication application(argc, argv);
        MpvPlayer::prepareProcess();
        theme::loadFonts();
        return playThrough(output, music, ms);
    }
    const int seconds = int(bench::counts(argc, argv, usage, {30}).front());
    QTemporaryDir dir;
    const QString music = dir.filePath(QStringLiteral("Music"));
    if (!writeLibrary(music)) {
        QTextStream(stdout) << "the library could not be written\n";
        return 1;
    }
    QCoreApplication application(argc, argv);
    return playThroughEach(music, seconds);
}

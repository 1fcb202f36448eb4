// Time from starting the program to its window being mapped and painted, and
// the processor time all its threads took until it was painted, the median of
// several runs, next to the floor: a minimal Qt Widgets program
// (startup_floor) that shows one window of the same size, and to audacious, a
// small native player, when it is installed. The programs start in turn,
// round after round, so load on the machine weighs on each alike. Every run
// starts with a fresh home. Five seconds after the last run's window is
// mapped, the idle memory of each is read: resident (RSS), unique to the process (USS:
// its private pages) and proportional (PSS, which depends on what else runs
// and shares the libraries).
//
// Runs under the current display; without one it starts an Xvfb of its own.
// Usage: bench_startup [runs] [--program <path>]   (default: melvanto beside it)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <xcb/xcb.h>

#include "bench_args.h"

namespace {

constexpr int kSamples = 5;           // points of the window checked for paint
constexpr qint64 kTimeoutMs = 20000;  // a start slower than this failed

struct Point {
    int x, y;
};

// The points, as fractions of the window, where paint is looked for.
QList<Point> samplePoints(int x, int y, int width, int height)
{
    return {{x + width / 2, y + height / 2},
            {x + width / 4, y + height / 4},
            {x + 3 * width / 4, y + height / 4},
            {x + width / 4, y + 3 * height / 4},
            {x + 3 * width / 4, y + 3 * height / 4}};
}

class Screen {
public:
    explicit Screen(xcb_connection_t* connection) : connection_(connection)
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }

    xcb_window_t root() const { return root_; }

    std::optional<quint32> pixel(xcb_window_t window, int x, int y) const
    {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u), nullptr);
        if (!reply) return std::nullopt;
        quint32 value = 0;
        const int length = xcb_get_image_data_length(reply);
        std::memcpy(&value, xcb_get_image_data(reply), std::min<size_t>(sizeof value, size_t(length)));
        free(reply);
        return value & 0xFFFFFF;
    }

    // The viewable window, at the top or one level below (inside a window
    // manager's frame), whose class instance is `instance` and that is larger
    // than Qt's 1x1 leader window.
    xcb_window_t findWindow(const QByteArray& instance) const
    {
        for (const xcb_window_t top : children(root_)) {
            if (matches(top, instance)) return top;
            for (const xcb_window_t inner : children(top)) {
                if (matches(inner, instance)) return inner;
            }
        }
        return XCB_WINDOW_NONE;
    }

    bool geometry(xcb_window_t window, int& width, int& height) const
    {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        if (!reply) return false;
        width = reply->width;
        height = reply->height;
        free(reply);
        return true;
    }

private:
    QList<xcb_window_t> children(xcb_window_t window) const
    {
        QList<xcb_window_t> result;
        xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        if (!reply) return result;
        const xcb_window_t* list = xcb_query_tree_children(reply);
        for (int i = 0; i < xcb_query_tree_children_length(reply); ++i) result.append(list[i]);
        free(reply);
        return result;
    }

    bool matches(xcb_window_t window, const QByteArray& instance) const
    {
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
        if (!property) return false;
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(property)),
                               xcb_get_property_value_length(property));
        free(property);
        if (value.split('\0').value(0) != instance) return false;
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        if (!attributes) return false;
        const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        int width = 0;
        int height = 0;
        return viewable && geometry(window, width, height) && width > 100 && height > 100;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

struct Memory {
    double rssKiB = 0;
    double ussKiB = 0;
    double pssKiB = 0;
};

struct Run {
    double mappedMs = 0;           // start to a viewable window
    double paintedMs = 0;          // start to its content on screen
    double cpuMs = 0;              // the processor time of all its threads until then
    std::optional<Memory> memory;  // five seconds after the map, when measured
};

// The processor time every thread of the process has had so far, which a
// busy machine does not stretch as it does the time on the clock.
double cpuMsOf(qint64 pid)
{
    double ns = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly)) ns += stat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

std::optional<Memory> memoryOf(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly)) return std::nullopt;
    Memory memory;
    const auto kib = [](const QByteArray& line) {
        return line.split(':').value(1).trimmed().split(' ').value(0).toDouble();
    };
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Rss:"))
            memory.rssKiB = kib(line);
        else if (line.startsWith("Pss:"))
            memory.pssKiB = kib(line);
        else if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
            memory.ussKiB += kib(line);
    }
    return memory;
}

// Starts `program` with a fresh home, waits for its window and its paint, and
// ends it with SIGTERM.
std::optional<Run> runOnce(const Screen& screen, const QString& program, const QByteArray& instance, bool withMemory)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "APPDATA", "LOCALAPPDATA"}) {
        const QString dir = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        environment.insert(QString::fromLatin1(name), dir);
    }
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("HOME/.config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("HOME/.cache")));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

    // What the screen shows where the window will appear, before it does.
    QList<quint32> before;
    for (const Point& point : samplePoints(10, 10, 1440, 900))
        before.append(screen.pixel(screen.root(), point.x, point.y).value_or(0));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return std::nullopt;
    }

    Run run;
    xcb_window_t window = XCB_WINDOW_NONE;
    while (clock.elapsed() < kTimeoutMs && process.state() == QProcess::Running) {
        if (!window) {
            window = screen.findWindow(instance);
            if (window) run.mappedMs = double(clock.nsecsElapsed()) / 1e6;
        }
        if (window) {
            int width = 0;
            int height = 0;
            screen.geometry(window, width, height);
            int changed = 0;
            const QList<Point> points = samplePoints(0, 0, width, height);
            for (int i = 0; i < kSamples; ++i) {
                const std::optional<quint32> now = screen.pixel(window, points[i].x, points[i].y);
                if (now && *now != before.value(i)) ++changed;
            }
            // Most of the sampled points show something new: the window's
            // own content, not what lay under it.
            if (changed >= 3) {
                run.paintedMs = double(clock.nsecsElapsed()) / 1e6;
                run.cpuMs = cpuMsOf(process.processId());
                break;
            }
        }
        QThread::usleep(1000);
    }
    const bool painted = run.paintedMs > 0;
    if (painted && withMemory) {
        QThread::msleep(5000);
        run.memory = memoryOf(process.processId());
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    if (!painted) {
        std::fprintf(stderr, "%s showed no painted window\n", qPrintable(program));
        return std::nullopt;
    }
    return run;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Summary {
    double mappedMs = 0;
    double paintedMs = 0;
    double cpuMs = 0;
    Memory memory;
};

// A program measured, with what its runs gave so far.
struct Contender {
    Contender(QString label, QString program, QByteArray instance)
        : label(std::move(label)), program(std::move(program)), instance(std::move(instance))
    {}

    QString label;
    QString program;
    QByteArray instance;
    QList<double> mapped;
    QList<double> painted;
    QList<double> cpu;
    Memory memory;

    Summary summary() const { return {median(mapped), median(painted), median(cpu), memory}; }
};

// Runs every program once per round, in turn, so that whatever else the
// machine does meanwhile weighs on all of them alike.
bool measure(const Screen& screen, QList<Contender>& contenders, int runs)
{
    // One unmeasured run of each first: the files come into the page cache.
    for (const Contender& contender : contenders)
        if (!runOnce(screen, contender.program, contender.instance, false)) return false;
    for (int i = 0; i < runs; ++i) {
        for (Contender& contender : contenders) {
            const std::optional<Run> run = runOnce(screen, contender.program, contender.instance, i == runs - 1);
            if (!run) return false;
            contender.mapped.append(run->mappedMs);
            contender.painted.append(run->paintedMs);
            contender.cpu.append(run->cpuMs);
            if (run->memory) contender.memory = *run->memory;
        }
    }
    return true;
}

// Starts an X server of its own when there is no display to use.
std::optional<QByteArray> startXvfb(QProcess& server)
{
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    server.setChildProcessModifier([fds] { dup2(fds[1], 3); });
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-br"),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    close(fds[1]);
    if (!server.waitForStarted(5000)) {
        close(fds[0]);
        return std::nullopt;
    }
    QByteArray number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.append(c);
    close(fds[0]);
    if (number.isEmpty()) return std::nullopt;
    return ":" + number;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    QString program = dir + QStringLiteral("/melvanto");
    int runs = 7;
    const char* usage = "bench_startup [runs] [--program <path>]";
    bool runsGiven = false;
    for (int i = 1; i < argc; ++i) {
        if (bench::isHelp(argv[i])) bench::printUsage(usage, false);
        if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) {
            program = QFile::decodeName(argv[++i]);
            continue;
        }
        const std::optional<long> count = bench::count(argv[i], 1, 1000);
        if (!count || runsGiven) {
            std::fprintf(stderr, "unexpected argument: %s\n", argv[i]);
            bench::printUsage(usage, true);
        }
        runs = int(*count);
        runsGiven = true;
    }

    QProcess xvfb;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        const std::optional<QByteArray> display = startXvfb(xvfb);
        if (!display) {
            std::fprintf(stderr, "no display, and Xvfb did not start\n");
            return 1;
        }
        qputenv("DISPLAY", *display);
        std::printf("no display: started Xvfb on %s\n", display->constData());
    }
    qputenv("QT_QPA_PLATFORM", "xcb");

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot connect to the display\n");
        return 1;
    }
    const Screen screen(connection);

    QList<Contender> contenders{{QStringLiteral("floor: minimal Qt Widgets window"),
                                 dir + QStringLiteral("/startup_floor"), QByteArrayLiteral("startup_floor")},
                                {QStringLiteral("melvanto"), program, QByteArrayLiteral("melvanto")}};
    // A small native player, for comparison, when it is installed.
    const QString audacious = QStandardPaths::findExecutable(QStringLiteral("audacious"));
    if (!audacious.isEmpty())
        contenders.append({QStringLiteral("audacious"), audacious, QByteArrayLiteral("audacious")});
    const bool measured = measure(screen, contenders, runs);
    xcb_disconnect(connection);
    if (xvfb.state() == QProcess::Running) {
        xvfb.terminate();
        xvfb.waitForFinished();
    }
    if (!measured) return 1;

    std::printf(
        "median of %d starts, fresh home, in turn   mapped      painted  CPU to paint    idle RSS    idle USS    "
        "idle PSS\n",
        runs);
    for (const Contender& contender : contenders) {
        const Summary summary = contender.summary();
        std::printf("%-32s   %8.1f ms  %8.1f ms  %9.1f ms  %6.1f MiB  %6.1f MiB  %6.1f MiB\n",
                    qPrintable(contender.label), summary.mappedMs, summary.paintedMs, summary.cpuMs,
                    summary.memory.rssKiB / 1024, summary.memory.ussKiB / 1024, summary.memory.pssKiB / 1024);
    }
    const Summary player = contenders[1].summary();
    for (qsizetype i = 0; i < contenders.size(); ++i) {
        if (i == 1) continue;
        const Summary other = contenders[i].summary();
        std::printf("melvanto / %-23s %8.2f     %8.2f     %8.2f                 %8.2f\n",
                    qPrintable(contenders[i].label.section(QLatin1Char(':'), 0, 0)), player.mappedMs / other.mappedMs,
                    player.paintedMs / other.paintedMs, player.cpuMs / other.cpuMs,
                    other.memory.ussKiB > 0 ? player.memory.ussKiB / other.memory.ussKiB : 0.0);
    }
    if (audacious.isEmpty())
        std::printf("audacious is not installed: no comparison with it\n");
    else
        std::printf("goals: painted <= 0.5 x audacious's; idle USS below audacious's\n");
    return 0;
}

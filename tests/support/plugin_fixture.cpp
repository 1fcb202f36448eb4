/*
 * Builds plug-in folders on disk, runs one in a real worker process and looks at such processes
 * through /proc. WorkerProbe starts the worker in its constructor and appends each message to a
 * list; the waiting methods search that list and spin the event loop between looks, since messages
 * arrive only while it runs. They give up when the worker ends or the time runs out.
 */
#include "support/plugin_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "core/files.h"

QString writePlugin(const QString& folder, Json manifest, const QMap<QString, QByteArray>& files)
{
    const std::string name = QFileInfo(folder).fileName().toStdString();
    // Only missing members are filled in, so a test can give an id that differs from the folder's
    // name.
    if (!manifest.contains("id")) manifest["id"] = name;
    if (!manifest.contains("name")) manifest["name"] = name;
    files::writeWhole(folder + QStringLiteral("/plugin.json"), QByteArray::fromStdString(json::dump(manifest)));
    for (auto it = files.begin(); it != files.end(); ++it)
        files::writeWhole(folder + QLatin1Char('/') + it.key(), it.value());
    return folder;
}

QString copyFixturePlugin(const QString& name, const QString& into)
{
    const QString from = QStringLiteral(MELVANTO_PLUGIN_FIXTURES "/") + name;
    const QString to = into + QLatin1Char('/') + name;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The rest of the path after `from` begins with a slash, so subfolders keep their places
        // under `to`.
        files::writeWhole(to + file.mid(from.size()), files::readAll(file));
    }
    return to;
}

// Each limit is far below the 20 seconds that WorkerProbe waits by default, so a limit runs out
// well before the probe gives up.
plugin::WorkerLimits shortLimits()
{
    using namespace std::chrono_literals;
    plugin::WorkerLimits limits;
    limits.entry = 700ms;
    limits.grace = 700ms;
    limits.load = 1500ms;
    limits.call = 1000ms;
    limits.stream = 1500ms;
    limits.signIn = 2500ms;
    limits.fetchWait = 2000ms;
    limits.connect = 2000ms;
    return limits;
}

std::chrono::milliseconds heavyEntryBudget(std::chrono::milliseconds budget)
{
#ifdef __SANITIZE_ADDRESS__
    return budget * 3;
#else
    return budget;
#endif
}

WorkerProbe::WorkerProbe(const QString& folder, plugin::WorkerLimits limits, const QString& language,
                         const QMap<QString, QString>& settings, const std::function<void(plugin::Boot&)>& adjust)
{
    plugin::Boot boot;
    boot.folder = folder;
    // Beside the plug-in folder, not in it: "/tmp/demo" gets "/tmp/demo.data".
    boot.dataDir = folder + QStringLiteral(".data");
    boot.manifest = files::readAll(folder + QStringLiteral("/plugin.json"));
    boot.language = language;
    boot.settings = settings;
    boot.limits = limits;
    // Runs after the defaults and before the manifest is parsed, so it can replace any field, the
    // manifest included.
    if (adjust) adjust(boot);
    const Json manifest = json::parse(boot.manifest);
    worker_ = std::make_unique<plugin::PluginWorker>(json::toQString(manifest.value("id", std::string("x"))));
    // Both signals are connected before start(), so no message or early end is missed.
    connect(worker_.get(), &plugin::PluginWorker::message, this, [this](const Json& m) { messages_.append(m); });
    connect(worker_.get(), &plugin::PluginWorker::ended, this, [this] { ended_ = true; });
    worker_->start(boot);
}

WorkerProbe::~WorkerProbe() = default;

Json WorkerProbe::waitFor(const char* tag, qsizetype from, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        for (qsizetype i = from; i < messages_.size(); ++i) {
            const Json& m = messages_[i];
            if (m.is_array() && !m.empty() && m[0] == tag) return m;
        }
        // Checked after the search, so a message that came just before the worker ended is still
        // found.
        if (ended_ || deadline.hasExpired()) return Json();
        QTest::qWait(5);
    }
}

qint64 WorkerProbe::send(const QString& op, const Json& params)
{
    const qint64 id = ++seq_;
    worker_->send(Json::array({"call", id, json::toStd(op), params}));
    return id;
}

Json WorkerProbe::resultOf(qint64 id, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Searches from the first message on: ids are never reused within a probe, so results can
        // be collected late and in any order.
        for (const Json& m : std::as_const(messages_)) {
            if (m.is_array() && m.size() >= 3 && m[0] == "result" && m[1] == id) return m;
        }
        if (ended_ || deadline.hasExpired()) return Json();
        QTest::qWait(5);
    }
}

Json WorkerProbe::call(const QString& op, const Json& params, int timeoutMs)
{
    return resultOf(send(op, params), timeoutMs);
}

bool WorkerProbe::waitEnded(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!ended_ && !deadline.hasExpired()) QTest::qWait(5);
    return ended_;
}

QList<qint64> pluginWorkerPids(const QString& id)
{
    // The kernel keeps the first 15 bytes of a process name.
    const QByteArray name = (QStringLiteral("plugin:") + id).toUtf8().left(15);
    const QString self = QString::number(QCoreApplication::applicationPid());
    QList<qint64> pids;
    // The kernel lists children by the thread that started them, so every thread is asked. The
    // entries "." and ".." have no such file and are skipped.
    for (const QString& task : QDir(QStringLiteral("/proc/") + self + QStringLiteral("/task")).entryList(QDir::Dirs)) {
        QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(self, task));
        if (!children.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& pid : children.readAll().split(' ')) {
            if (pid.trimmed().isEmpty()) continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
            if (!comm.open(QIODevice::ReadOnly)) continue;
            const QByteArray shown = comm.readAll().trimmed();
            // Without an id the bare "plugin:" serves as a prefix; with one the cut name must
            // match whole.
            if (id.isEmpty() ? shown.startsWith(name) : shown == name) pids << pid.trimmed().toLongLong();
        }
    }
    return pids;
}

int pluginWorkerCount() { return int(pluginWorkerPids().size()); }

char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = stat.readAll();
    // The process name stands in parentheses and may itself hold spaces or parentheses, so the
    // last one counts. In "42 (a) b) S" it is at index 8 and the state at index 10.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() ? 0 : text[close + 2];
}

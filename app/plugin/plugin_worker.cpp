#include "plugin/plugin_worker.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "plugin/descendants.h"
#include "plugin/frame_channel.h"

namespace plugin {

namespace {

// A fetch body and the script's copy of it are buffers of up to tens of MB,
// each new one mapped page by page as it is written. Asked for huge pages,
// the C library's allocator lets the kernel map such buffers in 2 MB pieces:
// hundreds of times fewer page faults per body; an idle worker's memory
// stays as it was. The plug-in's programs get an environment of their own.
QProcessEnvironment workerEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString hugePages = QStringLiteral("glibc.malloc.hugetlb=1");
    const QString tunables = environment.value(QStringLiteral("GLIBC_TUNABLES"));
    if (!tunables.contains(QLatin1String("glibc.malloc.hugetlb")))
        environment.insert(QStringLiteral("GLIBC_TUNABLES"),
                           tunables.isEmpty() ? hugePages : tunables + QLatin1Char(':') + hugePages);
    return environment;
}

}  // namespace

PluginWorker::PluginWorker(QString pluginId, QObject* parent) : QObject(parent), id_(std::move(pluginId))
{
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setProcessEnvironment(workerEnvironment());
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setStandardOutputFile(QProcess::nullDevice());
    connect(&process_, &QProcess::readyReadStandardError, this, &PluginWorker::onStandardError);
    connect(&process_, &QProcess::finished, this, &PluginWorker::onFinished);
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        qWarning().noquote() << QStringLiteral("[plugin %1] the worker program could not be started: %2")
                                    .arg(id_, process_.errorString());
        onFinished(-1, QProcess::CrashExit);
    });
}

PluginWorker::~PluginWorker()
{
    if (channel_) channel_->close();
    if (process_.state() != QProcess::NotRunning) {
        process_.disconnect(this);
        endProcess();
        process_.waitForFinished(1000);
    }
}

void PluginWorker::endProcess()
{
    // The programs below the worker first: killed, it could not end them.
    if (const qint64 pid = process_.processId(); pid > 0) descendants::end(pid_t(pid));
    process_.kill();
}

QString PluginWorker::programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/melvanto-plugin");
}

qint64 PluginWorker::pid() const { return process_.processId(); }

void PluginWorker::start(const Boot& boot)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        qWarning().noquote() << QStringLiteral("[plugin %1] no socket for the worker").arg(id_);
        QTimer::singleShot(0, this, [this] { onFinished(-1, QProcess::CrashExit); });
        return;
    }
    const int childEnd = fds[1];
#ifdef __SANITIZE_ADDRESS__
    // The address sanitizer reserves terabytes of shadow address space at
    // start, which no address-space limit leaves room for.
    const rlim_t addressSpace = 0;
#else
    const rlim_t addressSpace = rlim_t(boot.limits.addressSpace);
#endif
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process_.setChildProcessModifier([childEnd, addressSpace, parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);  // the program ended while this was forked
        ::fcntl(childEnd, F_SETFD, 0);          // this child, and only it, keeps its end
        if (addressSpace > 0) {
            const rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        // A crashing plug-in leaves no core file in the user's working folder.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
    });

    channel_ = new FrameChannel(fds[0], this);
    channel_->setParseOffThread(true);
    connect(channel_, &FrameChannel::message, this, &PluginWorker::message);
    connect(channel_, &FrameChannel::unreadable, this, &PluginWorker::unreadable);
    channel_->send(boot.toJson());

    process_.start(programPath(), {QString::fromUtf8(processName(id_)), QString::number(childEnd)});
    ::close(childEnd);
}

void PluginWorker::send(const Json& message)
{
    if (end_ == End::none && channel_) {
        channel_->send(message);
        if (message.is_array() && !message.empty() && message[0] == "call") channel_->awaitAnswer();
    }
}

void PluginWorker::kill()
{
    if (process_.state() != QProcess::NotRunning) endProcess();
}

void PluginWorker::onStandardError()
{
    stderrBuffer_.append(process_.readAllStandardError());
    logErrorLines(false);
}

void PluginWorker::logErrorLines(bool all)
{
    for (;;) {
        qsizetype newline = stderrBuffer_.indexOf('\n');
        if (newline < 0) {
            if (!all || stderrBuffer_.isEmpty()) return;
            newline = stderrBuffer_.size();
        }
        const QString line = QString::fromUtf8(stderrBuffer_.left(newline)).trimmed();
        stderrBuffer_.remove(0, newline + 1);
        if (!line.isEmpty()) qInfo().noquote() << QStringLiteral("[plugin %1] %2").arg(id_, line);
    }
}

void PluginWorker::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (end_ != End::none || ending_) return;
    // What the worker wrote before it ended comes first, also a large
    // message that is still being parsed.
    if (channel_) {
        channel_->drain();
        if (channel_->parsing()) {
            ending_ = true;
            connect(channel_, &FrameChannel::settled, this, [this, exitCode, status] { reportEnd(exitCode, status); });
            return;
        }
    }
    reportEnd(exitCode, status);
}

void PluginWorker::reportEnd(int exitCode, QProcess::ExitStatus status)
{
    if (end_ != End::none) return;
    if (channel_) channel_->close();
    stderrBuffer_.append(process_.readAllStandardError());
    logErrorLines(true);
    if (status == QProcess::CrashExit)
        end_ = End::crashed;
    else if (exitCode == worker_exit::unresponsive)
        end_ = End::unresponsive;
    else if (exitCode == worker_exit::setupFailed)
        end_ = End::setupFailed;
    else
        end_ = End::byItself;
    emit ended();
}

}  // namespace plugin

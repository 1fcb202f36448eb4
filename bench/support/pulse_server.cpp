/*
 * Gets a benchmark a PulseAudio server by asking first and starting one only when nobody answers.
 * The question is put by running pactl, a child that inherits this process's environment; setting
 * PULSE_SERVER therefore redirects later checks to the new daemon's socket as well. After a
 * successful reach, own() tells which of the two cases holds, and the destructor acts only on a
 * daemon started here.
 */
#include "support/pulse_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace bench {

bool pulseAnswers()
{
    QProcess info;
    info.setProcessChannelMode(QProcess::MergedChannels);
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    // This also returns false when pactl could not be started, so a missing tool counts as no
    // answer.
    if (!info.waitForFinished(5000)) {
        info.kill();
        // The killed process is waited for so that the QProcess is not destroyed while its child
        // still runs.
        info.waitForFinished();
        return false;
    }
    return info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

PulseServer::~PulseServer()
{
    // This body runs before the members are destroyed, so the daemon has ended by the time its
    // temporary folder is removed.
    if (!own()) return;
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished();
    }
}

bool PulseServer::reach(QString& error)
{
    if (pulseAnswers()) return true;
    if (!folder_.isValid()) {
        error = QStringLiteral("no folder for a PulseAudio daemon");
        return false;
    }
    const QString socket = folder_.filePath(QStringLiteral("native"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Its state, cookie and runtime files stay in our folder.
    environment.insert(QStringLiteral("HOME"), folder_.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.path());
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder_.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), folder_.filePath(QStringLiteral("state")));
    daemon_.setProcessEnvironment(environment);
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    daemon_.setStandardOutputFile(folder_.filePath(QStringLiteral("daemon.log")));
    // No configuration file: only the socket and the null sink.
    daemon_.start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                   QStringLiteral("--use-pid-file=no"), QStringLiteral("--system=no"),
                   QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket,
                   QStringLiteral("--load=module-null-sink sink_name=bench_null rate=44100 channels=2")});
    if (!daemon_.waitForStarted(5000)) {
        error = QStringLiteral("pulseaudio could not start (install the pulseaudio and pulseaudio-utils packages)");
        return false;
    }
    // Set once the daemon has started and before the first poll, because pulseAnswers would
    // otherwise ask the server that has just failed to answer.
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toUtf8());
    // A started process may not have opened its socket yet, hence the polling. The deadline is
    // checked between attempts, so the last one can run past it.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (daemon_.state() == QProcess::NotRunning) break;
        if (pulseAnswers()) return true;
        QThread::msleep(100);
    }
    error = QStringLiteral("the PulseAudio daemon did not answer; its log: ") +
            folder_.filePath(QStringLiteral("daemon.log"));
    // The error message names the log, so the folder has to outlive this object.
    folder_.setAutoRemove(false);
    return false;
}

}  // namespace bench

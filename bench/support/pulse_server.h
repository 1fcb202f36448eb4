// A PulseAudio server for benchmarks that play through one: the one already
// running, else a daemon of our own with a null sink, in a folder of its own
// so it disturbs no other server, and stopped when this object goes.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace bench {

class PulseServer {
public:
    PulseServer() = default;
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Finds or starts the server and points this process's environment
    // (PULSE_SERVER) at it; false with `error` set when none can be reached.
    bool reach(QString& error);
    // Whether the server is our own daemon with its null sink.
    bool own() const { return daemon_.state() != QProcess::NotRunning; }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
};

// Whether a PulseAudio server answers in the current environment.
bool pulseAnswers();

}  // namespace bench

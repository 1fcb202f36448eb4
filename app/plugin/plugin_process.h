#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

class QProcess;

namespace plugin {

// One program that a plug-in started: its output read line by line, its
// error output collected, its input written in call order, its exit code.
// The program starts without a shell, with exactly the environment given,
// and ends with its worker. Everything happens on the owner's thread; results
// arrive through callbacks from the event loop.
class PluginProcess : public QObject {
public:
    // Output lines kept while nobody reads; newer ones are dropped.
    static constexpr qsizetype maxQueuedLines = 10000;
    // The error output keeps only its last this many UTF-16 code units.
    static constexpr qsizetype maxErrorOutput = 65536;
    // An output line longer than this many UTF-16 code units ends the
    // program: the reads after the lines before it fail.
    static constexpr qsizetype maxLineLength = 16 * 1024 * 1024;

    using LineDone = std::function<void(const std::optional<QString>& line)>;
    using ExitDone = std::function<void(int exitCode)>;
    using Failed = std::function<void(const QString& message)>;

    explicit PluginProcess(QObject* parent = nullptr);
    ~PluginProcess() override;

    // Starts the program; the start completes from the event loop. A start
    // that fails makes every read and wait fail with "<path>: <reason>".
    void start(const QString& path, const QStringList& arguments, const QProcessEnvironment& environment);

    // The next output line; none once the output has ended and every line
    // was read, a failure once an over-long line ended the program.
    void readLine(LineDone done, Failed failed);
    // The exit code; a program ended by a signal gives minus the signal's number.
    void wait(ExitDone done, Failed failed);
    // Writes the text as UTF-8, after the earlier writes; failures are silent.
    void write(const QString& text);
    // Closes the input after the earlier writes; failures are silent.
    void closeStdin();
    // Ends the program at once, or as soon as its start completes.
    void kill();

    qint64 pid() const { return pid_; }
    // The process's id from the fork on, 0 once it has been collected.
    qint64 systemPid() const;
    const QString& errorOutput() const { return errorOutput_; }

    // Called once when the exit code is known, or the start has failed.
    std::function<void(bool started)> onEnded;

private:
    enum class Start { pending, started, failed };

    void onStarted();
    void onStartFailed();
    void onFinished(int exitCode, bool crashed);
    void readOutput();
    void readErrorOutput();
    void split(QStringView text);
    void lineTooLong();
    void _line(const QString& line);
    void _eof();
    void writeNow(const QByteArray& bytes);
    void closeNow();

    QProcess* process_ = nullptr;
    Start start_ = Start::pending;
    QString startError_;
    qint64 pid_ = 0;
    bool killed_ = false;
    bool ended_ = false;   // end of the output
    QString outputError_;  // why the output ended early
    bool inputClosed_ = false;
    std::optional<int> exitCode_;
    std::deque<QString> lines_;
    std::deque<std::pair<LineDone, Failed>> readers_;
    std::deque<std::pair<ExitDone, Failed>> waiters_;
    // Writes and the closing of the input asked for before the start completed.
    std::deque<std::optional<QByteArray>> beforeStart_;
    QString errorOutput_;
    QStringDecoder outDecoder_{QStringDecoder::Utf8};
    QStringDecoder errDecoder_{QStringDecoder::Utf8};
    QString partial_;
    bool afterCr_ = false;
};

}  // namespace plugin

/*
 * Runs one child program and turns its pipes into callbacks for lines, the exit code and the end.
 * Input asked for before the start completes is queued in beforeStart_ and replayed in order by
 * onStarted. Output passes from readOutput through split to _line, which hands it to the oldest
 * waiting reader or queues it. Each reader or waiter is answered once, with a result or a failure,
 * and the states start_, ended_ and exitCode_ decide how later requests are answered at once.
 * start has to be called before the other operations have any effect on a program.
 */
#include "plugin/plugin_process.h"

#include <QProcess>

#include <csignal>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace plugin {

PluginProcess::PluginProcess(QObject* parent) : QObject(parent) {}

PluginProcess::~PluginProcess()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        // Disconnected first, so that the signals raised while waiting below do not call into an
        // object that is being destroyed.
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(1000);
    }
}

void PluginProcess::start(const QString& path, const QStringList& arguments, const QProcessEnvironment& environment)
{
    process_ = new QProcess(this);
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setProcessEnvironment(environment);
    // Both values are taken before the fork, so the child only has to read them.
    const pid_t worker = ::getpid();
    const long openMax = std::min(::sysconf(_SC_OPEN_MAX), 1L << 16);
    // Runs in the child between fork and exec: only async-signal-safe calls.
    // The program ends with its worker, and inherits none of the worker's
    // descriptors beyond its three pipes (the worker's channel to the program
    // above all).
    process_->setChildProcessModifier([worker, openMax] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the worker died before prctl took effect, no death signal would follow; a changed
        // parent id reveals that and the child leaves.
        if (::getppid() != worker) ::_exit(127);
        // The descriptors are marked instead of closed, so they stay usable until exec. Where the
        // call fails, the loop below marks them one by one, up to the limit of at most 65536.
        if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
            for (int fd = 3; fd < openMax; ++fd) {
                const int flags = ::fcntl(fd, F_GETFD);
                if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
            }
        }
    });
    connect(process_, &QProcess::started, this, &PluginProcess::onStarted);
    connect(process_, &QProcess::errorOccurred, this, [this, path](QProcess::ProcessError error) {
        // QProcess also reports crashes and pipe errors through this signal; only a failed start
        // is handled here, the rest ends in finished.
        if (error != QProcess::FailedToStart || start_ != Start::pending) return;
        startError_ = path + QStringLiteral(": ") + process_->errorString();
        onStartFailed();
    });
    connect(process_, &QProcess::readyReadStandardOutput, this, &PluginProcess::readOutput);
    connect(process_, &QProcess::readyReadStandardError, this, &PluginProcess::readErrorOutput);
    connect(process_, &QProcess::readChannelFinished, this, [this] {
        if (process_->readChannel() != QProcess::StandardOutput) return;
        // What is still buffered has to be read before _eof, which closes the output to further
        // lines.
        readOutput();
        _eof();
    });
    connect(process_, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { onFinished(exitCode, status == QProcess::CrashExit); });
    process_->start(path, arguments);
}

qint64 PluginProcess::systemPid() const { return process_ ? process_->processId() : 0; }

void PluginProcess::onStarted()
{
    start_ = Start::started;
    pid_ = process_->processId();
    // kill was called while the start was pending: the program is ended now and its queued input
    // thrown away.
    if (killed_) {
        process_->kill();
        beforeStart_.clear();
        return;
    }
    // An entry without a value stands for closing the input. The queue is emptied by the exchange
    // before it is replayed.
    for (std::optional<QByteArray>& step : std::exchange(beforeStart_, {})) {
        if (step)
            writeNow(*step);
        else
            closeNow();
    }
}

void PluginProcess::onStartFailed()
{
    start_ = Start::failed;
    beforeStart_.clear();
    // Readers get the start error before _eof runs, which would otherwise answer them with a plain
    // end of output.
    for (auto& reader : std::exchange(readers_, {})) reader.second(startError_);
    for (auto& waiter : std::exchange(waiters_, {})) waiter.second(startError_);
    _eof();
    if (onEnded) onEnded(false);
}

void PluginProcess::onFinished(int exitCode, bool crashed)
{
    // Both pipes are drained first, so that the last lines and error text are in place before
    // anyone learns of the exit.
    readOutput();
    readErrorOutput();
    _eof();
    // A program ended by a signal reports the signal's number as its code.
    exitCode_ = crashed ? -exitCode : exitCode;
    // exitCode_ is already set, so a wait called from inside one of these callbacks is answered at
    // once. onEnded comes last.
    for (auto& waiter : std::exchange(waiters_, {})) waiter.first(*exitCode_);
    if (onEnded) onEnded(true);
}

void PluginProcess::readOutput()
{
    // Read even after the end, so that nothing piles up unread.
    const QByteArray bytes = process_->readAllStandardOutput();
    if (ended_ || bytes.isEmpty()) return;
    // The decoder keeps its state between reads, so a character split across two chunks is still
    // decoded whole.
    const QString text = outDecoder_.decode(bytes);
    // Output that is not UTF-8 ends the output, as a broken stream would.
    if (outDecoder_.hasError()) return _eof();
    split(text);
}

void PluginProcess::readErrorOutput()
{
    const QByteArray bytes = process_->readAllStandardError();
    if (bytes.isEmpty()) return;
    errorOutput_ += errDecoder_.decode(bytes);
    // Trimmed from the front: with 65546 units collected, the oldest 10 are removed.
    if (errorOutput_.size() > maxErrorOutput) errorOutput_.remove(0, errorOutput_.size() - maxErrorOutput);
}

// Ends a line at \n, \r or \r\n. The chunks "a\r" and "\nb\n" give the lines a and b: the first
// sets afterCr_, and the second skips its leading \n. Text without a line break waits in partial_.
void PluginProcess::split(QStringView text)
{
    qsizetype from = 0;
    if (afterCr_ && !text.isEmpty() && text[0] == u'\n') from = 1;  // the rest of a "\r\n" split by the pipe
    afterCr_ = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r') continue;
        // Checked before appending, so partial_ never grows past the limit; a line of exactly that
        // length is accepted.
        if (partial_.size() + (i - from) > maxLineLength) return lineTooLong();
        partial_ += text.mid(from, i - from);
        _line(std::exchange(partial_, {}));
        if (c == u'\r') {
            if (i + 1 == text.size())
                afterCr_ = true;
            else if (text[i + 1] == u'\n')
                ++i;
        }
        from = i + 1;
    }
    if (partial_.size() + (text.size() - from) > maxLineLength) return lineTooLong();
    partial_ += text.mid(from);
}

void PluginProcess::lineTooLong()
{
    outputError_ = QStringLiteral("an output line of the program is longer than %1 characters: the program was ended")
                       .arg(maxLineLength);
    partial_.clear();
    // Set by hand instead of through _eof, so that waiting readers get the error and not a plain
    // end. Lines already queued stay readable.
    ended_ = true;
    for (auto& reader : std::exchange(readers_, {})) reader.second(outputError_);
    kill();
}

void PluginProcess::_line(const QString& line)
{
    if (!readers_.empty()) {
        auto reader = std::move(readers_.front());
        // Removed from the queue before it is called, since the callback may ask for the next line
        // at once.
        readers_.pop_front();
        reader.first(line);
        return;
    }
    if (qsizetype(lines_.size()) < maxQueuedLines) lines_.push_back(line);
}

void PluginProcess::_eof()
{
    if (ended_) return;
    // A last line without its line break is still a line.
    if (!partial_.isEmpty()) _line(std::exchange(partial_, {}));
    ended_ = true;
    for (auto& reader : std::exchange(readers_, {})) reader.first(std::nullopt);
}

void PluginProcess::readLine(LineDone done, Failed failed)
{
    if (start_ == Start::failed) return failed(startError_);
    // Queued lines come before the error and the end, so a reader sees all that was kept. A reader
    // is stored only when no line is queued, which keeps the lines in order.
    if (!lines_.empty()) {
        const QString line = std::move(lines_.front());
        lines_.pop_front();
        return done(line);
    }
    if (!outputError_.isEmpty()) return failed(outputError_);
    if (ended_) return done(std::nullopt);
    readers_.emplace_back(std::move(done), std::move(failed));
}

void PluginProcess::wait(ExitDone done, Failed failed)
{
    if (start_ == Start::failed) return failed(startError_);
    if (exitCode_) return done(*exitCode_);
    waiters_.emplace_back(std::move(done), std::move(failed));
}

void PluginProcess::write(const QString& text)
{
    if (start_ == Start::failed || inputClosed_) return;
    if (start_ == Start::pending) return beforeStart_.push_back(text.toUtf8());
    writeNow(text.toUtf8());
}

void PluginProcess::closeStdin()
{
    if (start_ == Start::failed || inputClosed_) return;
    // Set at once even when the closing itself is only queued, so that a later write is dropped
    // and cannot end up behind it.
    inputClosed_ = true;
    if (start_ == Start::pending) return beforeStart_.push_back(std::nullopt);
    closeNow();
}

void PluginProcess::writeNow(const QByteArray& bytes)
{
    if (process_->state() == QProcess::Running && !bytes.isEmpty()) process_->write(bytes);
}

void PluginProcess::closeNow()
{
    if (process_->state() == QProcess::Running) process_->closeWriteChannel();
}

void PluginProcess::kill()
{
    // Remembered for a start still pending; onStarted looks at it.
    killed_ = true;
    if (start_ == Start::started && process_->state() != QProcess::NotRunning) process_->kill();
}

}  // namespace plugin

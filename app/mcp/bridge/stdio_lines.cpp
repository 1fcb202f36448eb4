/*
 * Reads standard input in chunks when the event loop reports it readable, cuts it into trimmed
 * lines, and writes output lines whole. pending_ carries an unfinished line between reads, and
 * skipping_ means the current line was too long and is discarded up to its newline.
 */
#include "stdio_lines.h"

#include <cerrno>
#include <unistd.h>

namespace mcp_bridge {

namespace {

constexpr qsizetype kReadSize = 64 * 1024;

}  // namespace

StdinLines::StdinLines(QObject* parent) : QObject(parent), notifier_(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&notifier_, &QSocketNotifier::activated, this, &StdinLines::onReadable);
}

void StdinLines::pause() { notifier_.setEnabled(false); }

void StdinLines::resume()
{
    // A pipe at its end stays readable, so enabling the notifier then would fire it endlessly.
    if (!ended_) notifier_.setEnabled(true);
}

void StdinLines::onReadable()
{
    char chunk[kReadSize];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
        ended_ = true;
        notifier_.setEnabled(false);
        // A last line without its newline still counts.
        if (!skipping_ && !pending_.trimmed().isEmpty()) emit line(std::exchange(pending_, {}).trimmed());
        emit ended();
        return;
    }
    pending_.append(chunk, got);
    qsizetype end;
    // A pause() from a receiver does not stop this loop: lines already read are still emitted.
    while ((end = pending_.indexOf('\n')) >= 0) {
        QByteArray text = pending_.left(end).trimmed();
        pending_.remove(0, end + 1);
        if (std::exchange(skipping_, false)) continue;
        if (!text.isEmpty()) emit line(text);
    }
    if (pending_.size() > kMaxLine) {
        pending_.clear();
        // Reported once per line, however many chunks it spans.
        if (!skipping_) emit tooLong();
        skipping_ = true;
    }
}

bool writeStdoutLine(const QByteArray& text)
{
    const QByteArray bytes = text + '\n';
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += wrote;
    }
    return true;
}

}  // namespace mcp_bridge

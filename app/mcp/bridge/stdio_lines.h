#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

namespace mcp_bridge {

// Standard input as lines (one MCP message each), read as it arrives on the
// event loop. A line longer than maxLine is dropped and reported instead.
class StdinLines : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kMaxLine = 4 * 1024 * 1024;

    explicit StdinLines(QObject* parent = nullptr);

    // Stops and resumes reading; input waits in the pipe meanwhile.
    void pause();
    void resume();

signals:
    void line(const QByteArray& text);
    void tooLong();
    // The input ended or failed; nothing more comes.
    void ended();

private:
    void onReadable();

    QSocketNotifier notifier_;
    QByteArray pending_;
    bool skipping_ = false;
    bool ended_ = false;
};

// Writes one line to standard output, whole; false once the output is gone.
bool writeStdoutLine(const QByteArray& text);

}  // namespace mcp_bridge

#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// How much the log may hold. Tests inject smaller figures.
struct LogLimits {
    qint64 rotateAbove = 1'048'576;  // app.log bigger than this at start moves to app.1.log
    qint64 runCap = 5'242'880;       // bytes of lines one run may write
};

// The program's one log file, <folder>/app.log. Lines look like
// "2024-05-01T12:00:00.123456 I message"; levels are I, W (only the note that
// the run's cap was reached) and E. Writes may come from any thread.
class AppLog {
public:
    enum class Level { Info, Warning, Error };

    // Closes what was open, creates the folder, rotates an oversized app.log
    // and opens app.log for appending. A failure is reported as a "log: "
    // warning and leaves the program without a log.
    static void init(const QString& folder, LogLimits limits = LogLimits());

    // Appends one line with the message masked; nothing before init, after a
    // write failure or once the run's cap was reached.
    static void write(Level level, const QString& message);

    // Masks credentials: the rest of cookie / set-cookie / authorization /
    // proxy-authorization lines, and the values of query parameters and JSON
    // string members named ...token, ...password, ...passwd, ...secret, ...key.
    static QString redact(const QString& text);

    // Sends every Qt message to the log as well (debug, info and warning at
    // I, critical and fatal at E) and logs an uncaught exception at E before
    // the process ends.
    static void captureErrors();

    // Closes the file and puts the previous handlers back.
    static void close();

    // The folder of the open log; none before init succeeded.
    static std::optional<QString> dir();

    // Opens the log folder in the file manager; false when no log is open.
    static bool openFolder();
};

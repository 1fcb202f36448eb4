/*
 * Writes masked, timestamped lines to a size-limited file and feeds it from Qt's message handler
 * and the terminate handler. One shared state, guarded by a mutex, holds the open file, the byte
 * count and the handlers that were replaced. Each line passes through redact before it reaches the
 * file. Capturing has to come after init, because init begins with close, which takes the
 * capturing handlers out again.
 */
#include "core/log.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <filesystem>
#include <memory>

#include "core/errors.h"
#include "core/files.h"
#include "core/system.h"

namespace {

struct LogState {
    QMutex mutex;
    std::unique_ptr<QFile> file;
    QString path;
    qint64 written = 0;
    bool stopped = false;
    LogLimits limits;

    bool captured = false;
    // Atomic because onQtMessage reads it without the mutex, from whichever thread raised the
    // message.
    std::atomic<QtMessageHandler> previousMessageHandler{nullptr};
    std::terminate_handler previousTerminate = nullptr;
};

// Never destroyed: Qt may still print messages while static objects go away.
LogState& state()
{
    static auto* s = new LogState;
    return *s;
}

// Set while this thread writes a line, so a message raised on the way is
// dropped instead of deadlocking on the mutex.
thread_local bool writingHere = false;

QString localIsoTime()
{
    using namespace std::chrono;
    const qint64 micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const std::time_t seconds = std::time_t(micros / 1'000'000);
    const int fraction = int(micros % 1'000'000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[48];
    int length =
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, fraction / 1000);
    // Microseconds are added only when they are not zero: a fraction of 123456 prints ".123456",
    // while 123000 prints ".123".
    if (fraction % 1000 != 0) std::snprintf(text + length, sizeof text - length, "%03d", fraction % 1000);
    return QString::fromLatin1(text);
}

QLatin1StringView levelLetter(AppLog::Level level)
{
    switch (level) {
        case AppLog::Level::Warning: return QLatin1StringView("W");
        case AppLog::Level::Error: return QLatin1StringView("E");
        case AppLog::Level::Info: break;
    }
    return QLatin1StringView("I");
}

// Passes the message on to the handler that was there before, so its output continues, then logs
// it. Qt warnings land at I, because W is kept for the note about the cap.
void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (QtMessageHandler previous = state().previousMessageHandler.load()) previous(type, context, message);
    if (message.isEmpty()) return;
    const bool error = type == QtCriticalMsg || type == QtFatalMsg;
    AppLog::write(error ? AppLog::Level::Error : AppLog::Level::Info, message);
}

QString stackTrace()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    if (!symbols) return {};
    QStringList lines;
    for (int i = 0; i < count; ++i) lines.append(QString::fromLocal8Bit(symbols[i]));
    // backtrace_symbols returns one block holding the array and its strings, so a single free
    // releases everything.
    std::free(symbols);
    return lines.join(u'\n');
}

[[noreturn]] void onTerminate()
{
    // Null when terminate was called without an exception in flight, for example by destroying a
    // joinable thread.
    const std::exception_ptr error = std::current_exception();
    const QString text = error ? errorText(error) : QStringLiteral("terminate called without an active exception");
    const QString report = text + u'\n' + stackTrace();
    // Printed through the previous handler so the report is not logged twice.
    if (QtMessageHandler previous = state().previousMessageHandler.load())
        previous(QtCriticalMsg, QMessageLogContext(), QStringLiteral("未捕获的异常：") + report);
    AppLog::write(AppLog::Level::Error, report);
    const std::terminate_handler next = state().previousTerminate;
    // The comparison keeps the handler from calling itself endlessly. A terminate handler may not
    // return, hence the abort after it.
    if (next && next != &onTerminate) next();
    std::abort();
}

}  // namespace

// Any early return leaves no log open, since close() has already dropped the old one.
void AppLog::init(const QString& folder, LogLimits limits)
{
    close();
    // The log tells what the user did: its folders and the file are the
    // owner's alone, like everything else in the support folder.
    try {
        files::makeFolder(folder, true);
    } catch (const files::FileError& error) {
        qWarning().noquote() << QStringLiteral("log: ") + error.text();
        return;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("app.log"));
    const QFileInfo current(path);
    // Size is compared only here, never while writing. With the default limits a file of exactly
    // 1,048,576 bytes is kept and may grow by 5,242,880 more, to 6,291,456 bytes plus the note
    // about the cap.
    if (current.isFile() && current.size() > limits.rotateAbove) {
        std::error_code failure;
        // A plain rename replaces an older app.1.log in one step.
        std::filesystem::rename(QFile::encodeName(path).toStdString(),
                                QFile::encodeName(QDir(folder).filePath(QStringLiteral("app.1.log"))).toStdString(),
                                failure);
        if (failure) {
            qWarning().noquote() << QStringLiteral("log: cannot rename %1: %2")
                                        .arg(path, QString::fromLocal8Bit(failure.message().c_str()));
            return;
        }
    }
    auto file = std::make_unique<QFile>(path);
    // Unbuffered, so each line is handed to the system at once and survives a crash of the
    // process.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qWarning().noquote() << QStringLiteral("log: cannot open %1: %2").arg(path, file->errorString());
        return;
    }
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.file = std::move(file);
    s.path = path;
    s.limits = limits;
    // Counts this run's bytes only; what the file already held does not use up the cap.
    s.written = 0;
    s.stopped = false;
}

void AppLog::write(Level level, const QString& message)
{
    if (writingHere) return;
    writingHere = true;
    LogState& s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (s.file && !s.stopped) {
            const QByteArray line =
                (localIsoTime() + u' ' + levelLetter(level) + u' ' + redact(message) + u'\n').toUtf8();
            // Measured in UTF-8 bytes after masking, newline included. With a cap of 100 and 80
            // written, a line of 20 still fits and one of 21 ends the log. From then on shorter
            // lines are dropped too, so the log has no silent gaps before its last note.
            if (s.written + line.size() > s.limits.runCap) {
                s.stopped = true;
                s.file->write((localIsoTime() + QStringLiteral(" W 本次日志已满，后面的不再记录\n")).toUtf8());
            } else if (s.file->write(line) != line.size()) {
                // A short write, as on a full disk, stops the log until the next init rather than
                // retrying on each message.
                s.stopped = true;
            } else {
                s.written += line.size();
            }
        }
    }
    writingHere = false;
}

// Applies the patterns one after another, each to the result of the one before. Names and
// separators are kept so that a line still shows what was set; only values become ***.
QString AppLog::redact(const QString& text)
{
    using Re = QRegularExpression;
    // The patterns are static, so they are compiled once at first use and not for every line.
    const auto compiled = [](const QString& pattern) {
        Re re(pattern, Re::CaseInsensitiveOption);
        re.optimize();
        return re;
    };
    // Secret names: words ending in token, password, passwd, secret or key
    // (plug-ins log their API keys as api_key / apiKey), hyphens allowed, as
    // in header names (X-Api-Key, X-Auth-Token). As quoted names, cookies and
    // authorization headers count too: header maps are logged as JSON and in
    // Qt's debug form of pairs.
    static const QString name = QStringLiteral("[\\w-]*(?:token|password|passwd|secret|key)");
    static const QString quotedName = QStringLiteral("\"(?:%1|(?:set-)?cookie|(?:proxy-)?authorization)\"").arg(name);
    static const QString quotedText = QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\"");

    // Takes the rest of the line, since a cookie header carries several name=value pairs and an
    // authorization value may contain blanks.
    static const Re headerLine =
        compiled(QStringLiteral("\\b((?:set-)?cookie|(?:proxy-)?authorization)(\\s*[:=]\\s*)[^\\n]*"));
    // "access_token=abc&page=2" becomes "access_token=***&page=2": the value ends at an ampersand,
    // blank or quote.
    static const Re parameter = compiled(QStringLiteral("\\b(%1)=[^&\\s\"']+").arg(name));
    // name: value, name = value, name: 'value' (headers, settings, script objects).
    static const Re assignment = compiled(
        QStringLiteral(
            "\\b(%1)(\\s*:\\s*|\\s+=\\s*|=\\s+)(?:'([^'\\n]*)'|\"((?:[^\"\\\\\\n]|\\\\.)*)\"|([^\\s&,;'\"})\\]]+))")
            .arg(name));
    // The quotes around the name keep the unquoted patterns from matching, so JSON needs its own.
    // The secret word must end the name: "token_type" is left alone.
    static const Re jsonMember = compiled(QStringLiteral("(%1\\s*:\\s*)%2").arg(quotedName, quotedText));
    // The whole list collapses to one ***, which also hides how many values it had.
    static const Re jsonTextList =
        compiled(QStringLiteral("(%1\\s*:\\s*)\\[\\s*%2(?:\\s*,\\s*%2)*\\s*\\]").arg(quotedName, quotedText));
    static const Re quotedPair = compiled(QStringLiteral("(%1\\s*,\\s*)%2").arg(quotedName, quotedText));
    // Keeps the user name and masks the password: "user:pw@host" after a scheme becomes
    // "user:***@host".
    static const Re userInfo = compiled(QStringLiteral("\\b([a-z][a-z0-9+.-]*://[^\\s/?#@:]*:)[^\\s/?#@]+@"));
    // Catches a bearer credential quoted in running text, without the header name before it.
    static const Re bearer = compiled(QStringLiteral("\\b(bearer)\\s+[\\w.~+/=-]+"));

    QString out = text;
    out.replace(headerLine, QStringLiteral("\\1\\2***"));
    out.replace(parameter, QStringLiteral("\\1=***"));
    // The replacement keeps the quotes the value had.
    QString masked;
    qsizetype copied = 0;
    // Built by hand because the closing text depends on which group matched. A group that took no
    // part starts at -1, so testing the start, not the text, keeps the quotes of an empty value:
    // "key: ''" becomes "key: '***'".
    for (auto it = assignment.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString quote = match.capturedStart(3) >= 0   ? QStringLiteral("'")
                              : match.capturedStart(4) >= 0 ? QStringLiteral("\"")
                                                            : QString();
        masked += QStringView(out).mid(copied, match.capturedStart(0) - copied);
        masked += match.captured(1) + match.captured(2) + quote + QStringLiteral("***") + quote;
        copied = match.capturedEnd(0);
    }
    if (copied > 0) out = masked + out.mid(copied);
    out.replace(jsonMember, QStringLiteral("\\1\"***\""));
    out.replace(jsonTextList, QStringLiteral("\\1[\"***\"]"));
    out.replace(quotedPair, QStringLiteral("\\1\"***\""));
    out.replace(userInfo, QStringLiteral("\\1***@"));
    out.replace(bearer, QStringLiteral("\\1 ***"));
    return out;
}

void AppLog::captureErrors()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    // A second capture would store onQtMessage as its own predecessor, and every message would
    // then recurse without end.
    if (s.captured) return;
    s.captured = true;
    s.previousTerminate = std::set_terminate(&onTerminate);
    s.previousMessageHandler.store(qInstallMessageHandler(&onQtMessage));
}

// May be called repeatedly or with nothing open. Clearing captured lets captureErrors install the
// handlers again later.
void AppLog::close()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.file) s.file->close();
    s.file.reset();
    s.path.clear();
    s.written = 0;
    s.stopped = false;
    if (s.captured) {
        // Qt gets its handler back before the stored pointer is cleared, so that new messages do
        // not reach onQtMessage with nothing to pass them on to.
        qInstallMessageHandler(s.previousMessageHandler.load());
        std::set_terminate(s.previousTerminate);
        s.previousMessageHandler.store(nullptr);
        s.previousTerminate = nullptr;
        s.captured = false;
    }
}

std::optional<QString> AppLog::dir()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    // The path is set only once the file is open, so an empty one means no log. A log stopped by
    // its cap still reports its folder.
    if (s.path.isEmpty()) return std::nullopt;
    return QFileInfo(s.path).path();
}

bool AppLog::openFolder()
{
    const std::optional<QString> folder = dir();
    if (!folder) return false;
    // Called after dir() has released the mutex, so a message raised while opening can still be
    // logged. The true that follows says that a log is open, not that the folder was shown.
    sys::openExternalFolder(*folder);
    return true;
}

#include "core/settings_file.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QThreadPool>

#include <sys/stat.h>

#include "core/file_names.h"
#include "core/prefs.h"
#include "core/shutdown_work.h"

SettingsFile& SettingsFile::at(const QString& path)
{
    // Kept for the life of the program, past the static destructors: a write
    // may still be on its way when the program ends.
    static auto* const files = new QHash<QString, SettingsFile*>();
    const QString key = QDir::cleanPath(path);
    const auto found = files->constFind(key);
    if (found != files->constEnd()) return **found;
    return **files->insert(key, new SettingsFile(path));
}

SettingsFile::SettingsFile(QString path) : path_(std::move(path)), writer_(new QThreadPool(this))
{
    writer_->setMaxThreadCount(1);
}

SettingsFile::Stamp SettingsFile::stampOf(const QString& path)
{
    struct stat info {};
    if (::stat(file_names::toNative(path).constData(), &info) != 0) return {};
    return {qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

void SettingsFile::read()
{
    stamp_ = stampOf(path_);
    prefs::Read read = prefs::readFile(path_);
    values_ = std::move(read.values);
    read_ = true;
    // No save will reach such a file: told now, before a change is lost.
    if (read.unreadable) tellFailure();
}

void SettingsFile::tellFailure()
{
    if (toldFailure_) return;
    toldFailure_ = true;
    // From the event loop: the first read comes at the start, before there
    // is a window to tell it in.
    QMetaObject::invokeMethod(
        this, [this] { emit failed(path_); }, Qt::QueuedConnection);
}

const Json& SettingsFile::values()
{
    // While a write is on its way the kept object is ahead of the file.
    if (!read_ || (!writing() && stampOf(path_) != stamp_)) read();
    return values_;
}

void SettingsFile::save(const Json& changes)
{
    values();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        values_[it.key()] = it.value();
        queued_[it.key()] = it.value();
    }
    if (!held_) {
        held_ = true;
        shutdown_work::hold(untilIdle(), QStringLiteral("prefs: "));
    }
    if (!writing_) writeNext();
}

QCoro::Task<void> SettingsFile::untilIdle()
{
    co_await qCoro(this, &SettingsFile::idle);
    held_ = false;
}

void SettingsFile::writeNext()
{
    writing_ = true;
    writer_->start([this, path = path_, changes = std::exchange(queued_, Json::object())] {
        prefs::Written result = prefs::write(path, changes);
        const Stamp stamp = stampOf(path);
        QMetaObject::invokeMethod(
            this,
            [this, ok = result.ok, values = std::move(result.values), stamp]() mutable {
                written(ok, std::move(values), stamp);
            },
            Qt::QueuedConnection);
    });
}

void SettingsFile::written(bool ok, Json values, Stamp stamp)
{
    writing_ = false;
    // The file as it is now is no change of someone else's: not read again.
    stamp_ = stamp;
    if (ok) {
        // What the file holds (keys another program added included), with
        // the changes asked meanwhile.
        for (auto it = queued_.begin(); it != queued_.end(); ++it) values[it.key()] = it.value();
        values_ = std::move(values);
    } else {
        // The kept object keeps the changes for this run.
        tellFailure();
    }
    if (!queued_.empty())
        writeNext();
    else
        emit idle();
}

bool SettingsFile::waitForWrites(std::chrono::milliseconds bound)
{
    const QDeadlineTimer deadline(bound);
    while (writing()) {
        if (!writer_->waitForDone(int(deadline.remainingTime()))) return false;
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    return true;
}

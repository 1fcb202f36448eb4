#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>

#include "core/json.h"

class QThreadPool;

// The settings file as the program uses it. Its object is read once, at the
// first use, and kept; the file is read again only when something else has
// changed it since (its size, time or identity differ from what this side
// last read or wrote). A save merges the changed keys into the kept object
// at once and into the file on a thread of its own: the writes are
// read-merge-write cycles (prefs::write) done one after another in the order
// asked, the changes asked while one runs merged into the next. So a
// settings file of any size holds up no frame after the first read, and the
// readers see every change at once. The file is read up to
// files::kSettingsReadLimit, so even the first read, at the start, holds
// nothing up for long; a larger one, a pipe or a folder in its place is
// left alone (the defaults hold), and that the changes will not be saved is
// told once per file and run (failed()), at the read that finds it so or
// at the first failed save. Main thread only.
class SettingsFile : public QObject {
    Q_OBJECT

public:
    // The one of this path, made on first use.
    static SettingsFile& at(const QString& path);

    const QString& path() const { return path_; }
    // The object: an empty one when the file is missing, unreadable or not
    // an object.
    const Json& values();
    void save(const Json& changes);
    // Whether a save is still on its way to the file.
    bool writing() const { return writing_ || !queued_.empty(); }
    // Waits at most `bound` for the saves asked so far to reach the file (or
    // fail); true when they have. Blocks: for tests.
    bool waitForWrites(std::chrono::milliseconds bound);

signals:
    // The first read or save of this run that found the file cannot be
    // written.
    void failed(const QString& path);
    // Every save asked so far has reached the file or failed.
    void idle();

private:
    explicit SettingsFile(QString path);

    // The file's size, time and identity, all 0 when there is none.
    struct Stamp {
        qint64 device = 0;
        qint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);
    void read();
    void tellFailure();
    void writeNext();
    void written(bool ok, Json values, Stamp stamp);
    QCoro::Task<void> untilIdle();

    QString path_;
    Json values_ = Json::object();
    bool read_ = false;
    Stamp stamp_;
    Json queued_ = Json::object();  // changes not handed to a write yet
    bool writing_ = false;
    bool toldFailure_ = false;
    bool held_ = false;  // the program waits for the writes before it ends
    QThreadPool* writer_;
};

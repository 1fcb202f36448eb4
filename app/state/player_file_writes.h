#pragma once

#include <QString>
#include <mutex>

// The player file's writes and its removal, from the main loop or a pool
// thread. Each carries the serial of the save (or clear) that asked for it;
// a write that reaches the file after a later save's write or a removal is
// dropped, so an older queue never lands over a newer one or brings back a
// cleared one.
class PlayerFileWrites {
public:
    // Writes `text` to `path` (flushed to the disk) unless a later serial got
    // there first. A failure is logged.
    void write(quint64 serial, const QString& path, const QString& text);
    void remove(quint64 serial, const QString& path);

private:
    std::mutex mutex_;
    quint64 landed_ = 0;
};

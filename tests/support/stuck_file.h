#pragma once

// A file the program cannot delete, the way a file held open by another
// program cannot be deleted on some systems: as root it is marked immutable,
// otherwise its folder is made read-only. Undone when the object goes.

#include <QString>

class StuckFile {
public:
    // Writes the file with the bytes and makes it stuck.
    StuckFile(const QString& path, const QByteArray& bytes);
    ~StuckFile();
    StuckFile(const StuckFile&) = delete;
    StuckFile& operator=(const StuckFile&) = delete;

    // Whether the file could be made stuck here (the file system may not
    // offer the immutable mark).
    bool stuck() const { return stuck_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    bool immutable_ = false;
    bool readOnlyFolder_ = false;
    bool stuck_ = false;
};

/*
 * Makes a file impossible to delete in one of two ways, depending on the user, and remembers which
 * one so that the destructor undoes just that.
 */
#include "support/stuck_file.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // The flags are read first so that only the immutable bit changes and the others are kept.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace

StuckFile::StuckFile(const QString& path, const QByteArray& bytes) : path_(path)
{
    QFile file(path);
    // On a failed write nothing is locked and stuck() stays false.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return;
    file.close();
    // Root passes over permission bits, so only the immutable mark holds it back. For others,
    // deleting a file needs write permission on its folder.
    if (::geteuid() == 0) {
        immutable_ = setImmutable(path, true);
        stuck_ = immutable_;
    } else {
        const QString folder = QFileInfo(path).absolutePath();
        readOnlyFolder_ = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        stuck_ = readOnlyFolder_;
    }
}

StuckFile::~StuckFile()
{
    if (immutable_) setImmutable(path_, false);
    if (readOnlyFolder_)
        QFile::setPermissions(QFileInfo(path_).absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

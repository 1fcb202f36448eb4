#pragma once

#include <QByteArray>
#include <QString>

class AppLocalizations;

namespace plugin {

struct UnpackLimits {
    qsizetype maxEntries = 5000;
    // Counted over the bytes actually inflated, whatever the archive declares.
    qint64 maxTotalBytes = qint64(200) * 1024 * 1024;
};

// Writes the entries of a zip archive below `staging`, in archive order.
// Entries whose names climb out, begin with "/" or name a drive are skipped;
// symbolic-link entries become ordinary files holding their stored text.
// Fails with InstallError (texts from `L`: it may run off the main thread)
// for an archive that does not decode or breaks a limit, and with a
// files::FileError when writing fails. Blocking: run it off the main loop.
void unzipInto(const QByteArray& bytes, const QString& staging, const UnpackLimits& limits, const AppLocalizations& L);

}  // namespace plugin

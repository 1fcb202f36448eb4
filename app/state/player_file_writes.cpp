/*
 * Applies the player file's writes and removals one at a time under a mutex, using serials to drop
 * outdated writes.
 */
#include "state/player_file_writes.h"

#include <QDebug>
#include <QFile>
#include <algorithm>

#include "core/files.h"
#include "core/step_probe.h"

void PlayerFileWrites::write(quint64 serial, const QString& path, const QString& text)
{
    const std::lock_guard lock(mutex_);
    if (serial < landed_) return;
    landed_ = serial;
    probe::step("player file: write");
    try {
        files::writeWhole(path, text.toUtf8());
    } catch (const files::FileError& error) {
        qDebug().noquote() << QStringLiteral("player: ") + error.text();
    }
}

void PlayerFileWrites::remove(quint64 serial, const QString& path)
{
    const std::lock_guard lock(mutex_);
    // A late removal still deletes but never lowers the mark: with landed_ 7, remove(5) keeps 7,
    // so write(6) is dropped.
    landed_ = std::max(landed_, serial);
    QFile::remove(path);
}

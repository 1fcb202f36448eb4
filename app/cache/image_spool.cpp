/*
 * Collects a download chunk by chunk in a temporary file, or in memory once no file can be used.
 * The switch goes one way, and the size counts the appended bytes in either place.
 */
#include "cache/image_spool.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

ImageSpool::ImageSpool(const QString& cachePath)
{
    if (cachePath.isEmpty()) return;
    const QString folder = QFileInfo(cachePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        problem_ = QStringLiteral("Creation of folder failed: ") + folder;
        return;
    }
    // Lying in the same folder keeps the later rename within one file system.
    auto file = std::make_unique<QTemporaryFile>(cachePath + QStringLiteral(".XXXXXX.tmp"));
    if (!file->open()) {
        problem_ = QStringLiteral("Opening '%1': %2").arg(file->fileTemplate(), file->errorString());
        return;
    }
    file_ = std::move(file);
}

ImageSpool::~ImageSpool() = default;

void ImageSpool::append(const QByteArray& chunk)
{
    if (file_ && file_->write(chunk) != chunk.size())
        fallBackToMemory(QStringLiteral("Writing '%1': %2").arg(file_->fileName(), file_->errorString()));
    // Also takes the chunk whose write just failed, whole, since the fallback cut off its written
    // part.
    if (!file_) memory_ += chunk;
    size_ += chunk.size();
}

void ImageSpool::fallBackToMemory(const QString& problem)
{
    problem_ = problem;
    // What reached the file so far: bounded by the caller's limit, like the rest.
    file_->flush();
    file_->seek(0);
    memory_ = file_->readAll();
    memory_.truncate(size_);  // without what reached it of the failed chunk
    file_.reset();
}

QString ImageSpool::takeProblem() { return std::exchange(problem_, QString()); }

QString ImageSpool::release()
{
    if (!file_) return {};
    const QString path = file_->fileName();
    // Otherwise destroying the object would delete the file being handed over.
    file_->setAutoRemove(false);
    file_->close();
    file_.reset();
    return path;
}

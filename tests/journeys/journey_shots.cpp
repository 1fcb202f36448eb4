/*
 * Saves numbered pictures of a window into a journey's own folder, which the constructor creates
 * and clears of PNG files. Each take settles the window before it grabs it, and returns an empty
 * path once the window is gone.
 */
#include "journeys/journey_shots.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>

#include "ui/motion.h"

namespace journey {

namespace {

constexpr int kShotRestWaitMs = 1500;

}  // namespace

QString JourneyShots::rootFolder()
{
    // A variable that is set but empty counts as unset, so the next choice applies.
    QString folder = qEnvironmentVariable("MELVANTO_JOURNEY_SHOTS");
    if (folder.isEmpty()) folder = qEnvironmentVariable("MELVANTO_JOURNEY_SHOTS_DEFAULT");
    if (folder.isEmpty()) folder = QDir::current().filePath(QStringLiteral("journeys"));
    return QDir(folder).absolutePath();
}

JourneyShots::JourneyShots(const QString& journey, QWidget* window)
    : folder_(QDir(rootFolder()).filePath(journey)), window_(window)
{
    QDir dir(folder_);
    dir.mkpath(QStringLiteral("."));
    for (const QString& old : dir.entryList({QStringLiteral("*.png")}, QDir::Files)) dir.remove(old);
}

QString JourneyShots::take(const QString& step)
{
    if (!window_) return {};
    motion::Ticker* ticker = motion::Ticker::of(window_);
    atRest_ = QTest::qWaitFor([ticker] { return !ticker->active(); }, kShotRestWaitMs);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The number goes up before the save, so a failed save still uses one: a tenth call with
    // "queue" names 10-queue.png.
    const QString path =
        QDir(folder_).filePath(QStringLiteral("%1-%2.png").arg(++step_, 2, 10, QLatin1Char('0')).arg(step));
    return window_->grab().save(path) ? path : QString();
}

}  // namespace journey

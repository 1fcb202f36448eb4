#pragma once

// Numbered pictures of a journey's window, one per step:
// <folder>/<journey>/01-first-run.png, 02-..., where the folder is
// $MELVANTO_JOURNEY_SHOTS, else the build's journeys folder (the tests'
// environment names it as MELVANTO_JOURNEY_SHOTS_DEFAULT).

#include <QPointer>
#include <QString>
#include <QWidget>

namespace journey {

class JourneyShots {
public:
    // Empties the journey's folder of the pictures of an earlier run.
    JourneyShots(const QString& journey, QWidget* window);

    // Lets pending layouts and paints run, grabs the whole window and saves
    // it as the next step's picture; returns its path, empty on failure.
    QString take(const QString& step);

    QString folder() const { return folder_; }
    int taken() const { return step_; }

    // The folder every journey's folder goes in.
    static QString rootFolder();

private:
    QString folder_;
    QPointer<QWidget> window_;
    int step_ = 0;
};

}  // namespace journey

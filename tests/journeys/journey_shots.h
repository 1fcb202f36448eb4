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

    // Waits a little for the window's animations to come to rest (views
    // that animate for as long as they show, such as the playing bars, keep
    // it from resting: then the picture is taken anyway), grabs the whole
    // window and saves it as the next step's picture; returns its path,
    // empty on failure.
    QString take(const QString& step);

    QString folder() const { return folder_; }
    int taken() const { return step_; }
    // Whether the window was at rest when the last picture was taken.
    bool lastAtRest() const { return atRest_; }

    // The folder every journey's folder goes in.
    static QString rootFolder();

private:
    QString folder_;
    QPointer<QWidget> window_;
    int step_ = 0;
    bool atRest_ = false;
};

}  // namespace journey

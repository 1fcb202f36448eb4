#pragma once

// What the view tests over the fixture's state share: the state, the window
// that shows the view under test and the animation clock they step.

#include <QObject>
#include <QWidget>
#include <memory>

#include "support/view_fixture.h"
#include "ui/motion.h"

class FixtureViewTest : public QObject {
protected:
    std::unique_ptr<FixtureApp> app_;
    std::unique_ptr<QWidget> window_;
    motion::ManualClock clock_;

    AppState& app() { return **app_; }
    const ViewFixture& fixture() { return app_->fixture; }

    // Advances the clock by `ms` in frames of 16 ms.
    void step(int ms)
    {
        for (int done = 0; done < ms; done += 16) clock_.advance(16);
    }
};

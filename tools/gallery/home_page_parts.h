#pragma once

// What the gallery's home pages share: the sections of the fixture's home
// page, a hover without a pointer and the page's background.

#include <QWidget>

#include "music/models.h"

class ViewFixture;

namespace gallery {

// The section at `index` of the fixture's home page.
Section fixtureHomeSection(const ViewFixture& fixture, int index);

// Tells `target` the pointer entered it, at its centre.
void hover(QWidget* target);

// A page painted in the theme's background.
class Backdrop : public QWidget {
public:
    Backdrop();

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace gallery

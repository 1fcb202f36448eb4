#pragma once

// The faces of the artist cloud's bubbles without a picture: the tile with
// its note (or, while a picture is awaited, nothing), the same for every
// bubble of a size. A circle is costly to fill with anti-aliasing, so each
// is drawn once per size and ratio and shared.

#include <QPixmap>
#include <vector>

namespace library {

// The face of a bubble of diameter `d` drawn at `ratio`.
QPixmap bubbleTile(int d, double ratio, bool waiting);
// How many tiles were drawn so far.
int _bubbleTilesDrawn();

// Draws the tiles of the diameters ahead of their first frame, one each time
// the window's loop turns, and holds them while it lives: a jump into a part
// of the cloud not yet seen then finds them drawn.
class BubbleTileWarmer {
public:
    // The turns are taken while `context` lives (the warmer's owner).
    explicit BubbleTileWarmer(QObject* context) : context_(context) {}

    // The tiles for these diameters at the ratio; those asked for before
    // that are not drawn yet are dropped.
    void warm(std::vector<int> diameters, double ratio);
    bool done() const { return next_ >= diameters_.size(); }

private:
    void schedule();

    QObject* context_;
    std::vector<int> diameters_;
    std::size_t next_ = 0;
    double ratio_ = 0;
    bool scheduled_ = false;
    std::vector<QPixmap> held_;
};

}  // namespace library

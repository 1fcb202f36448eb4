// What the benchmarks that paint a library of albums held in the state share:
// a headless screen of a chosen ratio, covers drawn in memory instead of
// decoded, the library put in place and the percentiles of the frame times.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <vector>

#include "state/data.h"

class AppState;

namespace bench {

// The offscreen platform on a screen of `ratio` (as on a high density
// display: what the window paints between frames and the frames share their
// pictures) and the silent audio output. Call before the QApplication is made.
void prepareDrawnFrames(double ratio);

// A cover as a decoder would give it: the requested width, square, its
// colours taken from the number that ends `url`.
QImage drawCover(const QString& url, int width);

// Has the image service draw every cover with drawCover.
void drawCoversInMemory();

// The album numbered `i` of the source "demo", its cover drawn by drawCover.
data::Album demoAlbum(int i);

// Makes `albums` the library of the source "demo" and that source current.
void holdDemoLibrary(AppState& app, QList<data::Album> albums);

// The value below which the fraction `p` of `values` lies.
double percentile(std::vector<double> values, double p);

}  // namespace bench

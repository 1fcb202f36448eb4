#pragma once

#include <QImage>
#include <QString>

// Pictures the view fixture draws for its covers, artist pictures and
// avatars: a diagonal gradient between two hues taken from the seed, a soft
// disc and the first letter of the title. The same title and seed give the
// same pixels on every run, so screenshots of the gallery stay stable.
namespace view_fixture {

inline constexpr int kCoverSize = 400;

QImage drawCover(const QString& title, int seed, int size = kCoverSize);

// Draws the cover and saves it as a PNG file; false when it cannot be written.
bool writeCover(const QString& path, const QString& title, int seed, int size = kCoverSize);

}  // namespace view_fixture

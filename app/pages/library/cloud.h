#pragma once

// The layout of the artist cloud: every artist a circle whose size follows
// its track count, placed on a flattened spiral around the centre line,
// clear of the circles placed before it. A layout is kept per artists list
// for as long as the list lives, together with the width it was made for.

#include <QList>
#include <QPointF>
#include <memory>

#include "state/source_library.h"

namespace library {

// One placed artist: the index of the artist in its list, the centre of its
// circle (x from the left of the cloud, y from its top) and the diameter.
struct Placement {
    int artist = -1;
    QPointF centre;
    int diameter = 0;

    bool operator==(const Placement&) const = default;
};

struct Cloud {
    QList<Placement> placements;
    double height = 0;
};

using CloudRef = std::shared_ptr<const Cloud>;

// The circle sizes and the spiral's rules.
namespace cloud {
inline constexpr int kMinDiameter = 96;
inline constexpr int kMaxDiameter = 184;
// Room kept beside and below a circle (the name sits under it).
inline constexpr double kSideGap = 18;
inline constexpr double kNameRoom = 28;
// The spiral: radius 4 per radian, squeezed to 60 % in height, walked in
// steps of about this length.
inline constexpr double kRadiusPerRadian = 4;
inline constexpr double kFlatten = 0.6;
inline constexpr double kStep = 8;

// The diameter of an artist with `count` tracks when the largest has `most`.
int diameterOf(qint64 count, qint64 most);
// Whether a circle of radius r at (x, y) keeps clear of a placed one.
bool clears(double x, double y, double r, const Placement& placed);
}  // namespace cloud

// The placements and height of the artists in a cloud `width` wide; a second
// call with the same list object and width returns the kept layout.
CloudRef _cloud(const FrozenList<LibraryArtist>& artists, double width);

// The same in steps, for a layout made on a worker thread: the kept layout
// or null (main thread), the layout itself (any thread), and keeping it
// (main thread).
CloudRef _keptCloud(const FrozenList<LibraryArtist>& artists, double width);
Cloud _layCloud(const QList<LibraryArtist>& artists, double width);
CloudRef _keepCloud(const FrozenList<LibraryArtist>& artists, double width, Cloud cloud);

// The layout cache, keyed by the identity of the artists list.
namespace _clouds {
// Lists with a layout kept (lists that are gone are forgotten).
int size();
// How many layouts were computed so far.
int computed();
void clear();
}  // namespace _clouds

}  // namespace library

#pragma once

// The layout of the artist cloud: every artist a circle whose size follows
// its track count, placed on a flattened spiral around the centre line,
// clear of the circles placed before it. A layout is kept per artists list
// for as long as the list lives, together with the width it was made for.

#include <QList>
#include <QPointF>
#include <QString>
#include <memory>

#include "state/source_library.h"

namespace library {

namespace cloud {
// The room kept below a circle for a name of one line.
inline constexpr double kNameRoom = 28;

// The name under a circle as the cloud keeps room for it: the room below the
// circle (the design's room for one line, and a line's height more for each
// further line), and the box its lines take, centred below the circle.
struct NameSpace {
    double room = kNameRoom;
    double width = 0;
    double height = 0;
    // The lines joined by line separators.
    QString shown;

    bool operator==(const NameSpace&) const = default;
};
}  // namespace cloud

// One placed artist: the index of the artist in its list, the centre of its
// circle (x from the left of the cloud, y from its top), the diameter and the
// space its name takes.
struct Placement {
    int artist = -1;
    QPointF centre;
    int diameter = 0;
    cloud::NameSpace name;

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
// Room kept beside a circle, and below it besides the name's.
inline constexpr double kSideGap = 18;
// The spiral: radius 4 per radian, squeezed to 60 % in height, walked in
// steps of about this length.
inline constexpr double kRadiusPerRadian = 4;
inline constexpr double kFlatten = 0.6;
inline constexpr double kStep = 8;

// The diameter of an artist with `count` tracks when the largest has `most`.
int diameterOf(qint64 count, qint64 most);
// The name's box starts this far below its circle; a circle keeps this far
// from another bubble's name, as a name within its room beside its circle
// keeps from a neighbour side by side.
inline constexpr double kNameGap = 6;
inline constexpr double kNameClearance = kSideGap / 2;
// The space an artist's name takes under a circle of the diameter.
NameSpace nameSpaceOf(const QString& name, int diameter);
// Whether a circle of radius r at (x, y), with `name` below it, keeps clear
// of a placed one: the circles keep the side gap, and one above the other
// also the room for the upper one's name; no circle comes nearer than the
// clearance to a name. Without a name (the default) only the circle is tested.
bool clears(double x, double y, double r, const Placement& placed, const NameSpace& name = {});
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

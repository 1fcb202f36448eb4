#pragma once

// A part of a column that paints past its place (a picture that grows under
// the pointer) says by how much; the column then gives the part's widget
// that much room on every side of its place, under its neighbours, while the
// place itself, and so everything around it, keeps its size. The column must
// itself have the room (a margin, or an overhang of its own).

#include <QPoint>
#include <QRect>

class QBoxLayout;
class QWidget;

namespace overhang {

// The room the widget paints into beyond its place, on every side.
void set(QWidget* widget, int room);
int of(const QWidget* widget);

// Puts the part into a vertical column at the index (-1: at the end): a part
// that expands across takes the column's width, another keeps its own and
// stands at the left; a part with an overhang gets its room.
void insert(QBoxLayout* column, int index, QWidget* part);

// Places a part by hand as a column would: its place at the point, of the
// width and of the height the part takes at it; the widget gets the place
// plus its room. Returns the place.
QRect place(QWidget* part, QPoint at, int width);

}  // namespace overhang

#pragma once

// A part of a column that paints past its place (a picture that grows under
// the pointer) says by how much; the column then gives the part's widget
// that much room on every side of its place, under its neighbours, while the
// place itself, and so everything around it, keeps its size. The column must
// itself have the room (a margin, or an overhang of its own).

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

}  // namespace overhang

#pragma once

// What assistive technology sees of a painted list: a list whose children
// are the rows in view, each a list item named by its delegate, whose
// children are the row's named spans (its links and painted controls, such
// as a play button or a heart), each with the name its delegate gives it.

class PaintedList;

namespace painted_list_accessible {

// Makes Qt's accessibility ask this file for every PaintedList (once per
// process; later calls do nothing).
void install();

}  // namespace painted_list_accessible

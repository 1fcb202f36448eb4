#pragma once

#include <QFuture>

class QWidget;

namespace runner {

// Gives the hidden top-level `window` its backing store at its size and has
// a worker thread touch every page of it, while the main thread goes on
// making the window's content. The first paint on screen then writes into
// memory the system has already handed out instead of taking a page fault
// for each few kilobytes of a window-sized picture. Wait for the result
// before the window is shown. Nothing is done for a backing store that is
// not an image in this process's memory.
QFuture<void> warmUpBackingStore(QWidget* window);

}  // namespace runner

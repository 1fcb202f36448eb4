#pragma once

namespace async {

// Hands the heap's free pages back to the system once the values being freed
// on pool threads (`releaseInBackground`) are gone, and again each time the
// last of the values released within the next seconds is gone. After a large
// value was freed (a replaced library), the allocator keeps the pages of the
// threads that made and freed it for the process otherwise, for as long as it
// runs; and the views that showed it let go of their shares a little later
// than whoever replaced it.
void trimHeapAfterReleases();

// How many times the heap was trimmed so far.
int _heapTrims();

// For releaseInBackground: a value was handed to a pool thread to be freed,
// and that thread freed it.
void _releaseQueued();
void _releaseDone();

}  // namespace async

#pragma once

namespace async {

// Hands the heap's free pages back to the system, on a pool thread. After a
// large value was freed (a replaced library, freed on the pool), the
// allocator keeps the pages of the threads that made and freed it for the
// process otherwise, for as long as it runs.
void trimHeapInBackground();

}  // namespace async

#pragma once

namespace platform {

// Keeps the heap to a few arenas that every thread shares. Left alone, each
// thread that allocates gets an arena of its own, and the blocks the scan's
// threads leave live in theirs pin the freed pages around them: the resident
// memory grew with every rescan of changed files while the heap in use stayed
// the same. Called first thing, before any thread starts.
void limitHeapArenas();

}  // namespace platform

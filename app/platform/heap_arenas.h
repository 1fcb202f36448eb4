#pragma once

namespace platform {

// Keeps the heap to a few arenas that every thread shares. Left alone, each
// thread that allocates gets an arena of its own, and the blocks the scan's
// threads leave live in theirs pin the freed pages around them, so resident
// memory grows with every rescan of changed files. Too few cost more than they
// save: the scan's threads then queue for the main thread's arena, which
// stalls the window and makes a scan take three times as long. Called first
// thing, before any thread starts.
void limitHeapArenas();

// The most arenas the heap keeps once limitHeapArenas() has run.
int heapArenaLimit();

}  // namespace platform

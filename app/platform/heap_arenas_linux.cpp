#include "platform/heap_arenas.h"

#include <malloc.h>

namespace platform {

namespace {

// The main thread's and three that the other threads share. One per
// processor kept a quarter more memory after large pages and rescans.
constexpr int kArenas = 4;

}  // namespace

int heapArenaLimit() { return kArenas; }

void limitHeapArenas() { mallopt(M_ARENA_MAX, kArenas); }

}  // namespace platform

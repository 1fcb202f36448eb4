#include "platform/heap_arenas.h"

#include <malloc.h>

namespace platform {

namespace {

// The main thread's and three that the other threads share: two leave half
// of the scan's threads in the main thread's arena, while one per thread
// keeps a quarter more memory after hostile pages and rescans.
constexpr int kArenas = 4;

}  // namespace

int heapArenaLimit() { return kArenas; }

void limitHeapArenas() { mallopt(M_ARENA_MAX, kArenas); }

}  // namespace platform

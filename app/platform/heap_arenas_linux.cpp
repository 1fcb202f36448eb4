#include "platform/heap_arenas.h"

#include <malloc.h>

namespace platform {

namespace {

// The main thread's and one for all the others.
constexpr int kArenas = 2;

}  // namespace

void limitHeapArenas() { mallopt(M_ARENA_MAX, kArenas); }

}  // namespace platform

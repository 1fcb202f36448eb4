#include "platform/heap_arenas.h"

#include <algorithm>
#include <malloc.h>
#include <thread>

namespace platform {

int heapArenaLimit() { return std::max(2, int(std::thread::hardware_concurrency())); }

void limitHeapArenas() { mallopt(M_ARENA_MAX, heapArenaLimit()); }

}  // namespace platform

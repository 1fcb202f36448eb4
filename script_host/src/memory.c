/* The engine's allocator with its memory limit, and a note of every
 * allocation the limit refused.
 *
 * Right after a refusal the engine builds the out-of-memory error it throws,
 * with its backtrace. A small reserve beyond the limit opens at a refusal so
 * that it can; the reserve closes again once usage has left room for it
 * under the limit. When even the reserve is spent the engine throws null in
 * place of its error; the note lets the library still report the exhaustion
 * as such. */
#include <malloc.h>
#include <stdint.h>
#include <stdlib.h>

#include "handle.h"

/* What the C library keeps beside each block, counted like the engine does. */
enum { BLOCK_OVERHEAD = 8 };

enum { EMERGENCY_RESERVE = 16 * 1024 };

static size_t block_size(const void* block) { return malloc_usable_size((void*)block); }

/* The runtime's limit, raised by the reserve while the reserve is open. */
static size_t limit_in_force(JSMallocState* state)
{
    qjs_handle* handle = state->opaque;
    size_t limit = state->malloc_limit;
    if (!handle->reserve_open) return limit;
    if (limit >= EMERGENCY_RESERVE && state->malloc_size <= limit - EMERGENCY_RESERVE) {
        handle->reserve_open = 0;
        return limit;
    }
    return limit > SIZE_MAX - EMERGENCY_RESERVE ? SIZE_MAX : limit + EMERGENCY_RESERVE;
}

static int fits(JSMallocState* state, size_t growth)
{
    size_t limit = limit_in_force(state);
    if (state->malloc_size <= limit && growth <= limit - state->malloc_size) return 1;
    qjs_handle* handle = state->opaque;
    handle->memory_refused = 1;
    handle->reserve_open = 1;
    return 0;
}

static void* limited_malloc(JSMallocState* state, size_t size)
{
    if (!fits(state, size)) return NULL;
    void* block = malloc(size);
    if (!block) return NULL;
    state->malloc_count++;
    state->malloc_size += block_size(block) + BLOCK_OVERHEAD;
    return block;
}

static void limited_free(JSMallocState* state, void* block)
{
    if (!block) return;
    state->malloc_count--;
    state->malloc_size -= block_size(block) + BLOCK_OVERHEAD;
    free(block);
}

static void* limited_realloc(JSMallocState* state, void* block, size_t size)
{
    if (!block) return size == 0 ? NULL : limited_malloc(state, size);
    if (size == 0) {
        limited_free(state, block);
        return NULL;
    }
    size_t old_size = block_size(block);
    if (size > old_size && !fits(state, size - old_size)) return NULL;
    void* moved = realloc(block, size);
    if (!moved) return NULL;
    state->malloc_size = state->malloc_size - old_size + block_size(moved);
    return moved;
}

const JSMallocFunctions qjs_memory_functions = {
    limited_malloc,
    limited_free,
    limited_realloc,
    block_size,
};

/* The engine's allocator with its memory limit, and a note of every
 * allocation the limit refused.
 *
 * When the limit is reached the engine often cannot allocate its own
 * out-of-memory error any more and throws null instead; the note lets the
 * library still report the exhaustion as such. */
#include <malloc.h>
#include <stdlib.h>

#include "handle.h"

/* What the C library keeps beside each block, counted like the engine does. */
enum { BLOCK_OVERHEAD = 8 };

static size_t block_size(const void* block)
{
    return malloc_usable_size((void*)block);
}

static int refuse(JSMallocState* state)
{
    qjs_handle* handle = state->opaque;
    handle->memory_refused = 1;
    return 0;
}

static int fits(JSMallocState* state, size_t growth)
{
    return state->malloc_size + growth <= state->malloc_limit || refuse(state);
}

static void* limited_malloc(JSMallocState* state, size_t size)
{
    if (!fits(state, size))
        return NULL;
    void* block = malloc(size);
    if (!block)
        return NULL;
    state->malloc_count++;
    state->malloc_size += block_size(block) + BLOCK_OVERHEAD;
    return block;
}

static void limited_free(JSMallocState* state, void* block)
{
    if (!block)
        return;
    state->malloc_count--;
    state->malloc_size -= block_size(block) + BLOCK_OVERHEAD;
    free(block);
}

static void* limited_realloc(JSMallocState* state, void* block, size_t size)
{
    if (!block)
        return size == 0 ? NULL : limited_malloc(state, size);
    if (size == 0) {
        limited_free(state, block);
        return NULL;
    }
    size_t old_size = block_size(block);
    if (size > old_size && !fits(state, size - old_size))
        return NULL;
    void* moved = realloc(block, size);
    if (!moved)
        return NULL;
    state->malloc_size = state->malloc_size - old_size + block_size(moved);
    return moved;
}

const JSMallocFunctions qjs_memory_functions = {
    limited_malloc,
    limited_free,
    limited_realloc,
    block_size,
};

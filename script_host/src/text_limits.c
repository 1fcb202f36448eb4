/* Cutting texts that cross the library's boundary to a size limit. */
#include "handle.h"

size_t qjs_utf8_prefix(const char* text, size_t length, size_t limit)
{
    if (length <= limit) return length;
    /* Step back over continuation bytes (10xxxxxx) to the start of the
     * character that the limit would split. */
    size_t cut = limit;
    while (cut > 0 && ((unsigned char)text[cut] & 0xC0) == 0x80) cut--;
    return cut;
}

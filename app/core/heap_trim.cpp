#include "core/heap_trim.h"

#include <QThreadPool>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace async {

void trimHeapInBackground()
{
#if defined(__GLIBC__)
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

}  // namespace async

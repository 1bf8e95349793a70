/*
 * Asks glibc to return free heap memory; elsewhere it does nothing.
 */
#include "MHeapTrim.h"

#if defined (__GLIBC__)
 #include <malloc.h>
#endif

void MHeapTrim::releaseFreePages() noexcept
{
   #if defined (__GLIBC__)
    malloc_trim (0);
   #endif
}

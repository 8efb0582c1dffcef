#include "platform/core/Memory.h"

#include <cstdlib>  // defines __GLIBC__ where glibc is the C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Tavrix::Platform::Memory {

// Setting a value at all is what matters: glibc never raises a set value again.
void KeepLargeBlocksOutOfHeap(std::size_t fromBytes) {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(fromBytes));
#else
    (void)fromBytes;
#endif
}

void ReturnFreePages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace Tavrix::Platform::Memory

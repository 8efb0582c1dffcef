#include "platform/core/Memory.h"

#include <cstdlib>  // defines __GLIBC__ where glibc is the C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Tavrix::Platform::Memory {

namespace {
// Vertex arrays of a stretch of town are megabytes, of a building piece tens of kilobytes; a component is bytes.
// Setting a value at all is what matters (a set value is never raised again); a quarter of glibc's starting value
// keeps the pieces out of the heap as well.
constexpr int kLargeBlockBytes = 32 * 1024;
}  // namespace

void KeepLargeBlocksOutOfHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

void ReturnFreePages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace Tavrix::Platform::Memory

#include "platform/core/Memory.h"

#include <cstdlib>  // defines __GLIBC__ where glibc is the C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Tavrix::Platform::Memory {

namespace {
// glibc's own starting value: vertex arrays of a stretch of town are megabytes, a component is bytes. Setting it
// at all is what matters, as a set value is never raised again.
constexpr int kLargeBlockBytes = 128 * 1024;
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

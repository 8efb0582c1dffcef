#pragma once
#include <cstddef>
// The allocator's side of a long run. A level is built from a few very large blocks (the merged scenery meshes)
// and many small ones (its objects and components), and all of them are freed when the next level is built. Left
// to itself, glibc's allocator keeps such a run's resident memory at the high-water mark of its largest level:
// after the first large block is freed it raises the size above which blocks come straight from the system, so
// the next level's meshes land in the heap and leave holes there that are never handed back.

namespace Tavrix::Platform::Memory {

// A building piece's vertex arrays are tens of kilobytes, a stretch of town's megabytes; a component is bytes.
inline constexpr std::size_t kLargeBlockBytes = 32 * 1024;
// A GL driver allocates blocks of 64-256 kB on the drawing thread every frame (a software rasteriser's command bins,
// the frame's vertex buffers). Straight from the system, each costs a mapping, page faults and an unmapping, every
// frame: on llvmpipe that was half of the drawing thread's time. Scenery meshes still come from the system.
inline constexpr std::size_t kLargeBlockBytesWhileDrawing = 1024 * 1024;

// Blocks of `fromBytes` and more always come straight from the system and go straight back when freed. Called at
// start-up, before content is built, and again with the drawing value when a GL renderer starts.
void KeepLargeBlocksOutOfHeap(std::size_t fromBytes = kLargeBlockBytes);

// Hands the pages the allocator holds free, anywhere in its heap, back to the system. For the moment just after a
// large tree has been replaced (a level built in place of the last one); it walks the heap, so not every frame.
void ReturnFreePages();

}  // namespace Tavrix::Platform::Memory

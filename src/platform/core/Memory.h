#pragma once
// The allocator's side of a long run. A level is built from a few very large blocks (the merged scenery meshes)
// and many small ones (its objects and components), and all of them are freed when the next level is built. Left
// to itself, glibc's allocator keeps such a run's resident memory at the high-water mark of its largest level:
// after the first large block is freed it raises the size above which blocks come straight from the system, so
// the next level's meshes land in the heap and leave holes there that are never handed back.

namespace Tavrix::Platform::Memory {

// Large blocks always come straight from the system and go straight back when freed. Called once, at start-up,
// before content is built.
void KeepLargeBlocksOutOfHeap();

// Hands the pages the allocator holds free, anywhere in its heap, back to the system. For the moment just after a
// large tree has been replaced (a level built in place of the last one); it walks the heap, so not every frame.
void ReturnFreePages();

}  // namespace Tavrix::Platform::Memory

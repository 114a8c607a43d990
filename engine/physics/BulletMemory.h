#pragma once
// Where Bullet's memory comes from. Bullet allocates through its own hook (btAlignedAlloc): tree
// nodes and proxies in the broadphase, collision objects' arrays, shapes' trees. The broadphase
// frees and makes nodes all the time during play: a collider entering or leaving (a pooled coin or
// duck shown, a racer's next level), or a moving one passing between its two trees when it stops
// or starts. So blocks of up to kMostPooledBytes are kept on free lists by size when Bullet gives
// them back, and handed out again: once play has met its busiest moment, that churn takes nothing
// from the heap. Larger blocks (a triangle mesh's tree, long arrays) come from the heap and go back
// to it. Fresh memory always comes from operator new, so a counting allocator sees every block the
// heap gives.
//
// Installed before main by the physics module (and again, harmlessly, by every PhysicsWorld),
// ahead of any Bullet object: a block must be freed by the allocator that made it. Thread-safe.

#include <cstddef>

namespace qw::BulletMemory {

constexpr std::size_t kMostPooledBytes = 4096 - 16;

void Install();

struct Counts {
  std::size_t heapBlocks = 0;   // pooled blocks ever taken from the heap (never given back)
  std::size_t freeBlocks = 0;   // of those, the ones waiting on the free lists now
  std::size_t largeBlocks = 0;  // larger blocks Bullet holds now
};
Counts Current();

// Bullet's own hooks, for tests that allocate as Bullet does.
void* Allocate(std::size_t size, int alignment);
void Free(void* block);

}  // namespace qw::BulletMemory

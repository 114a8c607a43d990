// Bullet's memory (physics/BulletMemory): small blocks it gives back are handed out again, large ones
// go back to the heap, and a scene whose colliders keep coming, going, moving and stopping takes
// nothing from the heap once it has warmed up.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "PhysicsSupport.h"
#include "physics/BulletMemory.h"
#include "support/AllocationCounter.h"

using namespace qw;
using namespace qw::test;

namespace {

bool AlignedTo(const void* p, int alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment == 0; }

TEST(BulletMemory, AGivenBackBlockIsHandedOutAgainAndLargeOnesGoBackToTheHeap) {
  struct Case {
    std::size_t size;
    int alignment;
    bool pooled;
  };
  const Case cases[] = {
      {0, 16, true},
      {1, 16, true},
      {48, 16, true},   // a broadphase tree node
      {880, 16, true},  // a contact manifold
      {BulletMemory::kMostPooledBytes, 16, true},
      {BulletMemory::kMostPooledBytes + 1, 16, false},
      {1 << 20, 16, false},  // a triangle mesh's tree
      {64, 64, false},       // more strictly aligned than Bullet's usual 16
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes aligned to " + std::to_string(c.alignment));
    const BulletMemory::Counts before = BulletMemory::Current();
    void* block = BulletMemory::Allocate(c.size, c.alignment);
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(AlignedTo(block, c.alignment));
    std::memset(block, 0xAB, c.size);  // the sanitizer build checks every byte is the block's
    const BulletMemory::Counts held = BulletMemory::Current();
    EXPECT_EQ(before.largeBlocks + (c.pooled ? 0 : 1), held.largeBlocks);
    BulletMemory::Free(block);
    if (!c.pooled) {
      EXPECT_EQ(before.largeBlocks, BulletMemory::Current().largeBlocks) << "back to the heap";
      continue;
    }
    EXPECT_EQ(held.freeBlocks + 1, BulletMemory::Current().freeBlocks);
    const std::int64_t allocations = AllocationCount();
    void* again = BulletMemory::Allocate(c.size, c.alignment);
    EXPECT_EQ(block, again) << "the block given back comes out first";
    EXPECT_EQ(0, AllocationCount() - allocations);
    EXPECT_EQ(held.heapBlocks, BulletMemory::Current().heapBlocks);
    BulletMemory::Free(again);
  }
}

// A scene like a race's: static colliders, racers that move every frame and some that stop and go
// again, coins shown and hidden (in and out of the broadphase), rays every frame.
TEST(BulletMemory, CollidersComingGoingMovingAndStoppingTakeNothingFromTheHeapOnceWarm) {
  World world;
  const BulletMemory::Counts start = BulletMemory::Current();
  for (int i = 0; i < 100; ++i)
    AddBox(world, "Static" + std::to_string(i), {static_cast<float>(i % 10) * 4.0f, -1, (i / 10) * 4.0f}, {3, 1, 3});
  std::vector<Node*> racers, coins;
  for (int i = 0; i < 9; ++i) {
    BoxCollider& box = AddBox(world, "Racer" + std::to_string(i), {0, 0, 0}, {0.6f, 0.5f, 1.2f}, Layers::Player);
    box.GetNode().AddComponent<Body>();
    racers.push_back(&box.GetNode());
  }
  for (int i = 0; i < 30; ++i) {
    Node& coin = world.CreateNode("Coin" + std::to_string(i));
    coin.SetLayer(Layers::Pickup);
    coin.SetLocalPosition({static_cast<float>(i) * 1.2f, 0, 8});
    coin.AddComponent<Body>();
    SphereCollider& sphere = coin.AddComponent<SphereCollider>();
    sphere.Radius = 0.3f;
    sphere.IsTrigger = true;
    coins.push_back(&coin);
  }
  world.Step(kFrame);
  const BulletMemory::Counts built = BulletMemory::Current();
  EXPECT_GT(built.heapBlocks, start.heapBlocks) << "Bullet's proxies and tree nodes come from the pool";

  constexpr int kCycle = 120;
  RaycastHit hit;
  auto frame = [&](int f) {
    const int t = f % kCycle;
    for (std::size_t r = 0; r < racers.size(); ++r) {
      const bool stops = r % 3 == 0 && (t / 10) % 2 == 1;  // a third of them stop now and then
      if (stops) continue;
      const float x = 36.0f * static_cast<float>(t) / kCycle;
      racers[r]->SetLocalPosition({x, 0, static_cast<float>(r) * 4.0f + 0.3f * static_cast<float>(t % 7)});
    }
    for (std::size_t c = 0; c < coins.size(); ++c) coins[c]->SetActive((t + static_cast<int>(c) * 7) % 40 < 25);
    PhysicsWorld::Of(world).Raycast(racers[1]->Position() + Vec3(0, 2, 0), {0, -1, 0}, 5.0f, Layers::Default, hit);
    world.Step(kFrame);
  };
  for (int f = 0; f < 2 * kCycle; ++f) frame(f);
  const std::int64_t before = AllocationCount();
  for (int f = 0; f < 5 * kCycle; ++f) frame(f);
  EXPECT_EQ(0, AllocationCount() - before);
}

}  // namespace

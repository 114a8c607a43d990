// What starting a level costs: the game sets up the current level and the next one in one frame
// (scene templates copied, pools filled, tracks built, the second placed after the first) and
// activates the current one, which places every ramp, post, duck and coin from the pools. Here
// both are activated, as the level viewer does, so the figure is the worst case; it has to sit well
// inside one 16 ms frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "GameComponents.h"
#include "core/Log.h"
#include "flow/GameSettings.h"
#include "flow/PoolStock.h"
#include "level/Level.h"
#include "physics/PhysicsWorld.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/Resources.h"
#include "scene/World.h"
#include "track/Track.h"

namespace {

using namespace qw;

struct LevelScene {
  ComponentRegistry registry;
  std::unique_ptr<Resources> resources;
  World world;

  LevelScene() {
    RegisterGameComponents(registry);
    resources = std::make_unique<Resources>(QW_ASSETS_DIR, registry);
    resources->AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
    world.SetResources(resources.get());
    GameSettings::Instance(world);
    Log::SetMinLevel(LogLevel::Warning);  // each set-up logs its placement and its destruction
  }
  ~LevelScene() { Log::SetMinLevel(LogLevel::Info); }

  Level* Build(int number, Level* previous) {
    const LevelDetails* details = GameSettings::Instance(world).LevelFor(number);
    Level* level = world.Instantiate(*details->SceneTemplate).GetComponent<Level>();
    level->Setup(number, nullptr, previous);
    return level;
  }
};

// Levels n and n + 1 set up, with (activate) or without their content placed. The two levels of
// each round are discarded as the game discards them, their pools handed over to the next round's
// levels (PoolStock); with fresh, the stock is emptied between rounds, so every round makes its
// pools' copies anew, as the first set-up of a run does.
void SetUpTwoLevels(benchmark::State& state, bool activate, bool fresh = false) {
  LevelScene scene;
  const int first = static_cast<int>(state.range(0));
  std::size_t placed = 0;
  for (auto _ : state) {
    Level* current = scene.Build(first, nullptr);
    Level* next = scene.Build(first + 1, current);
    if (activate) {
      current->SetActive(true);
      next->SetActive(true);
    }
    // The next frame's contact pass takes the new colliders in; a ray does the same here, so a
    // collider's shape is paid for whether it is made at once or on a worker thread.
    RaycastHit hit;
    PhysicsWorld::Of(scene.world).Raycast(Vec3(0, 100, 0), Vec3(0, -1, 0), 1, Layers::FromName("Water"), hit);
    state.PauseTiming();
    placed = 0;
    for (Level* level : {current, next}) {
      for (const ObjectPool* pool : {level->PropPool(), level->EnemyPool(), level->PickupPool()})
        placed += pool ? pool->ActiveObjects.size() : 0;
      level->Destroy();
      level->HandOverPools();
      scene.world.Destroy(level->GetNode());
    }
    if (fresh) PoolStock::Of(scene.world).Clear();
    scene.world.Step(1.0f / 60);  // the levels go at the end of the frame
    state.ResumeTiming();
  }
  state.counters["placed"] = static_cast<double>(placed);
}

void BM_SetUpTwoLevels(benchmark::State& state) { SetUpTwoLevels(state, false); }
void BM_SetUpTwoLevelsFreshPools(benchmark::State& state) { SetUpTwoLevels(state, false, true); }
void BM_SetUpAndActivateTwoLevels(benchmark::State& state) { SetUpTwoLevels(state, true); }

// Level 0 (Meadow, then Brook) and level 3 (Canyon with ducks, then Cascade, the longest track).
BENCHMARK(BM_SetUpTwoLevels)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetUpTwoLevelsFreshPools)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetUpAndActivateTwoLevels)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

// What the fracture service's pool costs: making it as a scene starts (pieces, their meshes and
// their debris bodies) and removing it with its scene, for a few pool sizes so the growth with the
// size shows. Both should be linear: items_per_second (pieces a second) stays about the same from
// one size to the next. The world and its physics are made and dropped outside the timing.

#include <benchmark/benchmark.h>

#include <memory>

#include "fracture/MeshFracture.h"
#include "physics/PhysicsWorld.h"
#include "scene/World.h"

namespace {

using namespace qw;

std::unique_ptr<Node> ServiceTemplate(int size) {
  auto service = Node::NewTemplate("Services");
  service->AddComponent<MeshFracture>().PoolSize = size;
  return service;
}

void BM_FracturePoolSetUp(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const auto service = ServiceTemplate(size);
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>(3);
    PhysicsWorld::Of(*world);  // the physics world exists before the pool asks it for bodies
    state.ResumeTiming();
    Node& copy = world->Instantiate(*service);
    benchmark::DoNotOptimize(copy.GetComponent<MeshFracture>()->FreeCount());
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * size);
}

void BM_FracturePoolTearDown(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const auto service = ServiceTemplate(size);
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>(3);
    Node& copy = world->Instantiate(*service);
    world->Step(1.0f / 60.0f);  // a first frame, as a scene has before it goes
    state.ResumeTiming();
    copy.Destroy();
    world->Step(1.0f / 60.0f);  // the pool goes at the end of this frame
    benchmark::DoNotOptimize(MeshFracture::Instance(*world));
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * size);
}

BENCHMARK(BM_FracturePoolSetUp)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FracturePoolTearDown)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

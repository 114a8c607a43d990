// What particles cost a frame without the GPU: 20 emitters of 64 live particles each (a busy race:
// spray from every boat), simulated and their meshes refilled, headless. The trail case adds a wake
// behind each emitter's node as it swings. Allocations per frame are reported, never checked.

#include <benchmark/benchmark.h>

#include <cmath>

#include "support/AllocationCounter.h"
#include "particles/ParticleEmitter.h"
#include "particles/TrailRenderer.h"
#include "render/Camera.h"
#include "scene/World.h"

namespace {

using namespace qw;

constexpr float kFrame = 1.0f / 60.0f;

// Swings the node from side to side so trails keep taking points and Local-space emitters move.
class Swinger : public Component {
  QW_COMPONENT(Swinger)
 public:
  void Update() override {
    m_phase += GetTime().DeltaTime();
    const Vec3 at = GetNode().LocalPosition();
    GetNode().SetLocalPosition({6.0f * std::cos(m_phase + at.z), at.y, at.z});
  }

 private:
  float m_phase = 0.0f;
};

void RunEmitters(benchmark::State& state, bool trails) {
  World world(3);
  Node& eye = world.CreateNode("Camera");
  eye.SetLocalPosition({0, 10, -20});
  eye.AddComponent<Camera>();
  for (int i = 0; i < 20; ++i) {
    auto tree = Node::NewTemplate("Spray");
    tree->SetLocalPosition({0, 0, static_cast<float>(i) * 2.0f});
    auto& e = tree->AddComponent<ParticleEmitter>();
    e.MaxParticles = 64;
    e.StartLifetime = 1.0f;
    e.RateOverTime = 128.0f;  // twice what the pool holds: always full
    e.StartSize = MinMax::Between(0.2f, 0.6f);
    e.GravityModifier = 0.5f;
    e.SimulationSpace = i % 2 ? ParticleSpace::World : ParticleSpace::Local;
    if (trails) tree->AddComponent<TrailRenderer>().Time = 1.0f;
    tree->AddComponent<Swinger>();
    world.Adopt(std::move(tree));
  }
  for (int i = 0; i < 120; ++i) world.Step(kFrame);  // pools fill, trails reach their length
  const std::int64_t before = AllocationCount();
  for (auto _ : state) world.Step(kFrame);
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void BM_Particles20x64(benchmark::State& state) { RunEmitters(state, false); }
void BM_Particles20x64WithTrails(benchmark::State& state) { RunEmitters(state, true); }

BENCHMARK(BM_Particles20x64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Particles20x64WithTrails)->Unit(benchmark::kMicrosecond);

}  // namespace

// What walking a track costs: racers, pickups and the camera each ask the track curve for a point
// and a heading every frame. A 60-point winding curve, asked at distances spread over its length
// (so the look-up's search does not stay warm on one span). Allocations are reported, never checked.

#include <benchmark/benchmark.h>

#include <cmath>

#include "scene/World.h"
#include "spline/CurveSpline.h"
#include "support/AllocationCounter.h"

namespace {

using namespace qw;

void BM_CurvePositionAndTangent60(benchmark::State& state) {
  World world;
  Node& node = world.CreateNode("Track");
  node.SetLocalPlacement({10, 0, -40}, Math::AngleAxis(30, Dir::Up));
  auto& curve = node.AddComponent<CurveSpline>();
  for (int i = 0; i < 60; ++i) {
    const float t = static_cast<float>(i);
    curve.Points.emplace_back(25.0f * std::sin(0.35f * t), 2.0f * std::sin(0.9f * t), 12.0f * t);
  }
  const float length = curve.TotalLength();  // builds the table
  float dist = 0.0f;
  Vec3 tangent;
  const std::int64_t before = AllocationCount();
  for (auto _ : state) {
    dist = std::fmod(dist + 0.618034f * length, length);
    benchmark::DoNotOptimize(curve.GetPositionAndTangentAtDistance(dist, tangent));
    benchmark::DoNotOptimize(tangent);
  }
  state.counters["allocs/query"] =
      benchmark::Counter(static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_CurvePositionAndTangent60)->Unit(benchmark::kNanosecond);

}  // namespace

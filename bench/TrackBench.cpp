// What building a level's flume costs: a shipped 256-segment track (segments, merged body, its
// collider, the two water layers and their colliders) and every shipped track one after another.
// A level set-up builds two levels' tracks in one frame, so both figures should sit well inside
// 16 ms.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameComponents.h"
#include "physics/PhysicsWorld.h"
#include "scene/ComponentRegistry.h"
#include "scene/Layers.h"
#include "scene/Resources.h"
#include "scene/World.h"
#include "track/Track.h"

namespace {

using namespace qw;

struct TrackScene {
  ComponentRegistry registry;
  std::unique_ptr<Resources> resources;
  World world;
  std::vector<Track*> tracks;

  explicit TrackScene(const std::vector<std::string>& names) {
    RegisterGameComponents(registry);
    resources = std::make_unique<Resources>(QW_ASSETS_DIR, registry);
    resources->AddFallbackRoot(QW_GENERATED_ASSETS_DIR);
    world.SetResources(resources.get());
    for (const std::string& name : names) {
      Node& node = world.Instantiate(resources->LoadTemplate("tracks/" + name));
      tracks.push_back(node.GetComponent<Track>());
      tracks.back()->Setup(nullptr);
    }
  }
};

std::vector<std::string> ShippedTracks() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QW_ASSETS_DIR) / "tracks"))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  return names;
}

// One rebuild of a built track with its colliders. The layout is the same, so the colliders find
// their triangle trees still alive and build none (BM_BuildAllShippedTracks builds them).
void BM_BuildTrack256Segments(benchmark::State& state) {
  TrackScene scene({"Meadow"});
  Track& track = *scene.tracks[0];
  const Vec3 above = track.GetPos(20) + Vec3(0, 2, 0);
  RaycastHit hit;
  for (auto _ : state) {
    track.Render();
    // The colliders take their new meshes at the next physics query, as the first frame does.
    PhysicsWorld::Of(scene.world).Raycast(above, Vec3(0, -1, 0), 5, Layers::FromName("Water"), hit);
    // The curve objects of the build before go at the frame's end, as they do in the game.
    state.PauseTiming();
    scene.world.Step(1.0f / 60);
    state.ResumeTiming();
  }
  state.counters["segments"] = static_cast<double>(scene.tracks[0]->TrackData.SegmentsCount);
}
BENCHMARK(BM_BuildTrack256Segments)->Unit(benchmark::kMillisecond);

// Copying each shipped track's template and building it, then tearing it down again.
void BM_BuildAllShippedTracks(benchmark::State& state) {
  const std::vector<std::string> names = ShippedTracks();
  TrackScene scene({});
  for (auto _ : state) {
    for (const std::string& name : names) {
      Node& node = scene.world.Instantiate(scene.resources->LoadTemplate("tracks/" + name));
      node.GetComponent<Track>()->Setup(nullptr);
      scene.world.Destroy(node);
    }
    scene.world.Step(1.0f / 60);  // the torn-down tracks go at the end of the frame
  }
  state.counters["tracks"] = static_cast<double>(names.size());
}
BENCHMARK(BM_BuildAllShippedTracks)->Unit(benchmark::kMillisecond);

}  // namespace

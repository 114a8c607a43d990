/*
 * Sets up levels from JSON written by each test, so that a test can change one file and see what
 * the level makes of it. SetUp writes a complete set of templates plus one GameSettings record
 * that names them, and gives the store to the world. Build then copies a scene into that world and
 * runs its Setup. A test that needs another track, scene or record calls the Write helpers between
 * SetUp and the first load of that file, because a store that has already read a file may not read
 * it again.
 */
#pragma once
// A small world of its own for level tests: a straight 100-unit track, a plain level scene with its
// ground, and simple prop, duck and coin containers, all written to the test's own assets folder.

#include <string>
#include <vector>

#include "GameComponents.h"
#include "flow/GameSettings.h"
#include "level/Level.h"
#include "particles/ParticleComponents.h"
#include "physics/PhysicsComponents.h"
#include "render/RenderComponents.h"
#include "scene/World.h"
#include "spline/SplineComponents.h"
#include "support/TempAssets.h"
#include "track/Track.h"

namespace qw::test {

struct LevelFixture : TempAssetsTest {
  // Templates name their components by type, so each set used below has to be registered:
  // BoxCollider and SphereCollider, MeshFilter and MeshRenderer, ParticleEmitter and CurveSpline
  // as well as the game's own.
  void Register(ComponentRegistry& r) override {
    RegisterGameComponents(r);
    RegisterSplineComponents(r);
    RegisterRenderComponents(r);
    RegisterPhysicsComponents(r);
    RegisterParticleComponents(r);
  }

  // The base set-up comes first, since Write and the resources store are inherited from it.
  void SetUp() override {
    TempAssetsTest::SetUp();
    // One container holds a child for each kind of prop. Placed relies on this shape: it searches
    // a handed-out copy for the kind that is switched on and passes over the others.
    Write("props/Props", R"({ "components": [ { "type": "Props" } ], "children": [
        { "name": "JumpRamp", "components": [ { "type": "JumpRampProp" } ], "children": [
            { "name": "Model", "layer": "Prop", "components": [ { "type": "BoxCollider" } ] } ] },
        { "name": "HighJumpRamp", "components": [ { "type": "JumpRampProp" } ], "children": [
            { "name": "Model", "layer": "Prop", "components": [ { "type": "BoxCollider" } ] } ] },
        { "name": "LevelJumpRamp", "components": [ { "type": "LevelJumpRampProp" } ], "children": [
            { "name": "Model", "layer": "Prop", "components": [ { "type": "BoxCollider" } ] } ] },
        { "name": "Post", "components": [ { "type": "PostProp" } ], "children": [
            { "name": "Anchor", "children": [ { "name": "Column", "position": [0, 0.5, 0],
                "components": [ { "type": "MeshFilter", "Mesh": "primitives/Box" }, { "type": "MeshRenderer" } ] } ] },
            { "name": "Ring" },
            { "name": "Confetti", "components": [ { "type": "ParticleEmitter", "PlayOnAwake": false } ] } ] } ] })");
    Write("enemies/Enemies", R"({ "components": [ { "type": "Enemies" } ], "children": [
        { "name": "DuckEnemy", "layer": "Enemy",
          "components": [ { "type": "DuckEnemy" }, { "type": "SphereCollider", "IsTrigger": true } ],
          "children": [ { "name": "Model" } ] } ] })");
    Write("pickups/Pickups", R"({ "components": [ { "type": "Pickups" } ], "children": [
        { "name": "CoinPickup", "layer": "Pickup",
          "components": [ { "type": "CoinPickup" }, { "type": "SphereCollider", "IsTrigger": true } ],
          "children": [ { "name": "Sprite" } ] } ] })");
    // Without a MainTexture the two water layers stay separate. The textured-water test overwrites
    // this file before it builds its level.
    Write("materials/Water", R"({ "Shader": "Water" })");
    Write("decals/TrackDecals", R"({ "components": [ { "type": "TrackDecals" } ], "children": [
        { "name": "Chequer", "components": [ { "type": "TrackDecal" }, { "type": "MeshFilter" }, { "type": "MeshRenderer" } ] },
        { "name": "Wake", "components": [ { "type": "WakeTrackDecal" }, { "type": "MeshFilter" },
                                          { "type": "MeshRenderer" } ] } ] })");
    Write("boats/Boat", R"({ "components": [ { "type": "Boat" } ] })");
    Write("players/User", R"({ "components": [ { "type": "HumanPlayer" } ] })");
    Write("players/Computer", R"({ "components": [ { "type": "AIPlayer" } ] })");
    // The ambient colour is the target that the light test in LevelTest.cpp eases towards, so
    // changing it here changes the numbers there.
    WriteLevelScene("levels/Plain", R"("AmbientLight": [1, 0.5, 0.5], "CoinIntervalRange": [1, 16])");
    WriteTrack("tracks/Straight", R"("PoleCount": 4)");
    WriteSettings();
    // The world gets a plain pointer, so a test that replaces resources must set it again before
    // using the world.
    world.SetResources(resources.get());
  }

  // A straight track 100 long with its start line at 10; extra are more TrackData keys.
  void WriteTrack(const std::string& path, const std::string& extra) {
    // The extra keys land inside TrackData, after a comma that is added only when there are some,
    // since a trailing comma is not valid JSON. With "PoleCount": 4 the record ends in
    // "materials/Water", "PoleCount": 4 and the closing braces.
    Write(path, R"({ "components": [ { "type": "CurveSpline", "Points": [[0,0,0],[0,0,50],[0,0,100]] },
        { "type": "Track", "TrackData": { "StartLineDist": 10, "EndLineDist": 90, "SegmentsCount": 40,
          "WaterMaterial": "materials/Water", "WaterMaterial2": "materials/Water")" +
                    (extra.empty() ? "" : ", " + extra) + " } } ] }");
  }
  // A level scene; levelFields are more Level keys, position is the root's.
  void WriteLevelScene(const std::string& path, const std::string& levelFields,
                       const std::string& position = "[0, 0, 0]") {
    // The fields go into the Level component and the position into the root node. The ground hangs
    // 3 below the root, one node further down under Scenery, so finding it takes a search deeper
    // than the root's children.
    Write(path, R"({ "position": )" + position + R"(, "components": [ { "type": "Level")" +
                    (levelFields.empty() ? "" : ", " + levelFields) + R"( } ],
        "children": [ { "name": "Scenery", "children": [ { "name": "Ground", "position": [0, -3, 0] } ] } ] })");
  }
  // The boats and racer templates of the settings, as keys of the record.
  static constexpr const char* kRacers =
      R"("BoatModels": ["boats/Boat", "boats/Boat"], "Player": { "Template": "players/User" },
         "AIPlayerTemplate": "players/Computer")";
  // Each call rewrites the whole record, so anything not passed falls back to these defaults.
  void WriteSettings(
      int maxProps = 64, int maxEnemies = 32, int maxPickups = 256,
      const std::string& levels = R"([ { "TrackTemplate": "tracks/Straight", "SceneTemplate": "levels/Plain" } ])",
      const std::string& racers = kRacers) {
    // Both strings are pasted in as they are: levels must be a whole JSON array, while racers is a
    // run of bare keys without braces. More keys of the record can therefore be appended to
    // racers.
    Write("GameSettings", R"({ "components": [ { "type": "GameSettings",
        "PropsTemplate": "props/Props", "EnemiesTemplate": "enemies/Enemies", "PickupsTemplate": "pickups/Pickups",
        "TrackDecalsTemplate": "decals/TrackDecals", "MaxTrackDecals": 8,
        "MaxProps": )" + std::to_string(maxProps) +
                              R"(, "MaxEnemies": )" + std::to_string(maxEnemies) + R"(, "MaxPickups": )" +
                              std::to_string(maxPickups) + R"(, "Levels": )" + levels + ", " + racers + " } ] }");
  }

  // A level made from a scene template and set up as the game sets one up.
  Level& Build(int index, Level* previous = nullptr, const std::string& scene = "levels/Plain") {
    // The world owns the copy, so the returned reference lasts only as long as the level's node.
    Node& node = world.Instantiate(resources->LoadTemplate(scene));
    Level& level = *node.GetComponent<Level>();
    // The null argument leaves the level with no game to report to.
    level.Setup(index, nullptr, previous);
    return level;
  }

  // The components of type T on the objects a pool has handed out, in hand-out order.
  template <class T>
  static std::vector<T*> Placed(const ObjectPool* pool) {
    // A null pool gives an empty list, and handed-out objects that no longer exist or have no
    // active T are left out, so the result can be shorter than ActiveObjects.
    std::vector<T*> found;
    if (!pool) return found;
    for (const auto& ref : pool->ActiveObjects)
      if (Node* node = ref.Get())
        if (T* t = node->GetComponentInChildren<T>(false)) found.push_back(t);  // the kind switched on
    return found;
  }

  // Members of a derived class are destroyed before those of its base, so the world goes before
  // the inherited members.
  World world;
};

}  // namespace qw::test

// What the player sees of a real race, held flat out through the first two levels: the chase
// camera always sees the user's boat past the flume's walls and the ramps (it never stands in or
// behind them) and stands clear of the scenery, and every boat, the
// user's and the computers', has its soft shadow on the water under it, shrinking and fading as it
// flies off a ramp.

#include <algorithm>
#include <string>
#include <vector>

#include "game/RaceSceneSupport.h"
#include "physics/PhysicsWorld.h"
#include "presentation/BlobShadow.h"
#include "presentation/CameraManager.h"
#include "presentation/Extensions.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "render/RenderScene.h"
#include "scene/Layers.h"

using namespace qw;

namespace {

class PresentationScenario : public test::RaceScene {
 protected:
  // Whether a wall or a ramp lies on the straight way between two points.
  bool Blocked(const Vec3& from, const Vec3& to) {
    const Vec3 way = to - from;
    const float length = Math::Magnitude(way);
    if (length < 1e-4f) return false;
    RaycastHit hit;
    PhysicsWorld& physics = PhysicsWorld::Of(GetWorld());
    return physics.Raycast(from, way, length, Layers::Default, hit) ||
           physics.Raycast(from, way, length, Layers::Prop, hit);
  }
};

}  // namespace

TEST_F(PresentationScenario, HeldFlatOutTheCameraAlwaysSeesTheBoatPastWallsAndRamps) {
  for (int level : {0, 1}) {
    SCOPED_TRACE("level " + std::to_string(level + 1));
    Race(level);
    Hold(true);
    CameraManager* camera = RenderScene::Of(GetWorld()).MainCamera()->GetComponent<CameraManager>();
    ASSERT_NE(nullptr, camera);
    int frames = 0, wouldHide = 0, seen = 0;
    while (TheGame().Mode() == GameMode::GamePlay && frames < 60 * 120) {
      Frames(1);
      ++frames;
      if (camera->TrackedPlayer() != &User() || User().IsDead()) continue;
      const Vec3 pivot = User().GetNode().Position() + Vec3(0, camera->PivotHeight, 0);
      const Vec3 eye = camera->GetNode().Position();
      EXPECT_FALSE(Blocked(pivot, eye)) << "frame " << frames << ": the camera at " << eye.x << ", " << eye.y << ", "
                                        << eye.z << " is behind a wall or ramp";
      ++seen;
      if (Blocked(pivot, camera->ChasePosition())) ++wouldHide;
      // Nor inside the scenery, which has no colliders: the box round every post, ramp, tree, rock and
      // decal (not the racers, nor the flume and ground, whose boxes span the level) stays clear of
      // the camera by more than its near clip.
      for (MeshRenderer* renderer : RenderScene::Of(GetWorld()).Renderers()) {
        const Bounds box = renderer->WorldBounds();
        if (box.Size().x > 30 || box.Size().z > 30) continue;
        if (Extensions::GetComponentInParents<Player>(&renderer->GetNode())) continue;
        const float apart = Math::Magnitude(glm::max(glm::abs(eye - box.center) - box.extents, Vec3(0.0f)));
        EXPECT_GT(apart, 0.3f) << "frame " << frames << ": the camera is inside " << renderer->GetNode().Path();
      }
    }
    EXPECT_EQ(GameMode::LevelComplete, TheGame().Mode());
    EXPECT_GT(seen, 60 * 20);
    // How often the chase place itself was hidden, so the camera had to come in (the fixture in
    // CameraManagerTest shows it doing so); the shipped levels keep their walls low enough that
    // this is rare.
    RecordProperty("FramesWithTheChasePlaceHidden", wouldHide);
  }
}

TEST_F(PresentationScenario, EveryBoatHasAShadowUnderItOnTheWaterThatShrinksAndFadesInAJump) {
  Race(0);
  Hold(true);
  std::vector<Player*> racers = {&User()};
  for (AIPlayer* ai : Computers()) racers.push_back(ai);
  ASSERT_GE(racers.size(), 2u);
  float highest = 0, faintest = 1, smallest = 1;
  std::vector<float> widthOnWater(racers.size(), 0.0f);  // the shadow's width with its boat on the water
  int frames = 0;
  while (TheGame().Mode() == GameMode::GamePlay && frames < 60 * 120) {
    Frames(1);
    ++frames;
    for (std::size_t i = 0; i < racers.size(); ++i) {
      Player* racer = racers[i];
      Node* node = Extensions::FindIncludingInactive(&racer->GetNode(), "Shadow");
      ASSERT_NE(nullptr, node);
      const BlobShadow* shadow = node->GetComponent<BlobShadow>();
      MeshRenderer* renderer = node->GetComponent<MeshRenderer>();
      ASSERT_TRUE(shadow && renderer);
      const std::string where = racer->GetNode().Name() + " at frame " + std::to_string(frames);
      if (racer->IsDead() || racer->IsFalling()) {
        EXPECT_FALSE(renderer->Enabled()) << where;
        continue;
      }
      ASSERT_TRUE(renderer->Enabled()) << where;
      ASSERT_TRUE(node->ActiveInHierarchy()) << where;
      const Vec3 boat = racer->GetNode().Position(), at = node->Position();
      EXPECT_NEAR(boat.x, at.x, 1e-3f) << where;
      EXPECT_NEAR(boat.z, at.z, 1e-3f) << where;
      EXPECT_NEAR(racer->TrackPos().y + shadow->Lift, at.y, 1e-3f) << where << ": on the water";
      // Lying flat: the quad's face (its -z) points straight up or down.
      EXPECT_NEAR(1.0f, std::abs(node->Forward().y), 1e-4f) << where;
      const float height = std::max(0.0f, boat.y - racer->TrackPos().y);
      const float alpha = renderer->GetMaterial(0)->Color().a;
      EXPECT_NEAR(shadow->Alpha * shadow->FadeAt(height), alpha, 1e-4f) << where;
      const float width = node->LocalScale().x;
      if (widthOnWater[i] == 0.0f) widthOnWater[i] = width / shadow->ScaleAt(height);  // from the first frame
      if (widthOnWater[i] > 0.0f) {
        EXPECT_NEAR(widthOnWater[i] * shadow->ScaleAt(height), width, 1e-4f) << where;
      }
      if (racer == &User()) {
        highest = std::max(highest, height);
        faintest = std::min(faintest, alpha / shadow->Alpha);
        if (widthOnWater[i] > 0.0f) smallest = std::min(smallest, width / widthOnWater[i]);
      }
    }
  }
  EXPECT_EQ(GameMode::LevelComplete, TheGame().Mode());
  // The level's ramps throw the boat well up: its shadow shrank and faded on the way.
  EXPECT_GT(highest, 1.5f);
  EXPECT_LT(faintest, 0.7f);
  EXPECT_LT(smallest, 0.85f);
}

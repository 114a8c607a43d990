// Riding ramps: the user's racer of the shipped game, taken off the flume to a patch of water of its
// own with a ramp of boxes and settled by its bow and stern rays one call at a time; and the same
// racer held flat out onto one of the level's own ramps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "RacerSceneSupport.h"
#include "level/JumpRampProp.h"
#include "level/LevelJumpRampProp.h"
#include "physics/PrimitiveColliders.h"
#include "players/FlipJumpPlayerAction.h"
#include "scene/Layers.h"

using namespace qw;

namespace {

const Vec3 kPlace{1000, 50, 1000};  // far from the level
constexpr float kWater = 50.25f;        // the patch's surface, a little above the racer's start
constexpr float kAway = -1000;          // where a box that is not wanted waits

class RampRiding : public test::RacerScene {
 protected:
  void SetUp() override {
    RacerScene::SetUp();
    if (HasFatalFailure()) return;
    HumanPlayer& user = User();
    user.SetEnabled(false);
    user.ChangeAction(PlayerActionType::Drive);
    user.GetNode().SetPosition(kPlace);
    user.GetNode().SetLocalRotation(Math::Euler(7, 0, 0));  // pitched, to see it settle
    Box("Water", nullptr, Layers::Water, {kPlace.x, kWater - 0.5f, kPlace.z}, {20, 1, 20});
    // A jump ramp inside a level-jump ramp: the ray's ramp is the nearest one above its collider.
    Node& outer = GetWorld().CreateNode("Outer");
    outer.AddComponent<LevelJumpRampProp>().SetEnabled(false);
    Node& rampNode = GetWorld().CreateNode("Ramp", &outer);
    ramp = &rampNode.AddComponent<JumpRampProp>();
    ramp->SetEnabled(false);
    Node& model = GetWorld().CreateNode("Model", &rampNode);
    bowBox = Box("BowBox", &model, Layers::Prop, {0, kAway, 0}, {2, 0.2f, 0.6f});
    sternBox = Box("SternBox", &model, Layers::Prop, {0, kAway, 0}, {2, 0.2f, 0.6f});
  }

  Node* Box(const char* name, Node* parent, int layer, const Vec3& pos, const Vec3& size) {
    Node& node = GetWorld().CreateNode(name, parent);
    node.SetLayer(layer);
    node.SetPosition(pos);
    BoxCollider& box = node.AddComponent<BoxCollider>();
    box.Size = size;
    box.MarkChanged();
    return &node;
  }
  // Puts a box's top at `top` under a lift (kAway: out of the way).
  static void Under(Node& box, const Node& lift, float top) {
    const Vec3 at = lift.Position();
    box.SetPosition(top == kAway ? Vec3(0, kAway, 0) : Vec3(at.x, top - 0.1f, at.z));
  }
  float Pitch() { return Math::DeltaAngle(0, Math::EulerAngles(User().GetNode().LocalRotation()).x); }

  JumpRampProp* ramp = nullptr;
  Node* bowBox = nullptr;
  Node* sternBox = nullptr;
};

TEST_F(RampRiding, TheBoatSettlesOnWaterAndRampsByItsBowAndSternAndKeepsItsPoseTheFrameItsSternLeaves) {
  HumanPlayer& user = User();
  const Node& front = *user.Boat()->FrontLift();
  const Node& back = *user.Boat()->BackLift();
  ASSERT_LT(user.BoostTime(), 1.0f);
  struct Step {
    const char* what;
    float bowTop, sternTop;  // the ramp's boxes under bow and stern (kAway: none)
    bool onRamp;
  };
  const Step steps[] = {
      {"flat water", kAway, kAway, false},
      {"bow on the ramp, stern on the water", kWater + 0.3f, kAway, true},
      {"both on the ramp", kWater + 0.5f, kWater + 0.2f, true},
      {"the stern leaves the ramp", kWater + 0.5f, kAway, true},
  };
  float lastPitch = 0, lastHeight = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const Vec3 F = front.Position(), B = back.Position();
    Under(*bowBox, front, step.bowTop);
    Under(*sternBox, back, step.sternTop);
    const bool sternLeaves = step.sternTop == kAway && user.ActiveRamp() != nullptr;
    user.UpdateRampPositioning();
    if (sternLeaves) {
      EXPECT_NEAR(lastPitch, Pitch(), 1e-4f) << "the last frame's pitch";
      EXPECT_NEAR(lastHeight, user.GetNode().Position().y, 1e-5f) << "and height";
      EXPECT_EQ(1.0f, user.BoostTime()) << "the jump ramp's boost";
      EXPECT_EQ(PlayerActionType::Drive, user.Action()) << "at rest no jump, and not the outer level jump";
      continue;
    }
    const float f = step.bowTop == kAway ? kWater : step.bowTop;
    const float r = step.sternTop == kAway ? kWater : step.sternTop;
    const Vec3 fp(F.x, f, F.z), rp(B.x, r, B.z);
    const float pitch = glm::degrees(std::atan2(r - f, Math::Magnitude(fp - rp)));
    // Within the physics' contact tolerance on a box (well under a millimetre).
    EXPECT_NEAR(pitch, Pitch(), 0.05f);
    EXPECT_NEAR(Pitch(), user.RampAngle(), 1e-4f);
    EXPECT_NEAR((f + r) / 2, user.GetNode().Position().y, 1e-3f) << "halfway between the contacts";
    EXPECT_EQ(step.onRamp, user.IsOnRamp());
    if (step.onRamp) {
      EXPECT_EQ(ramp, user.ActiveRamp()) << "the nearest ramp above the collider";
      EXPECT_LT(pitch, -5.0f) << "nose up";
      EXPECT_GT(front.Position().y, back.Position().y + 0.1f) << "the bow is the higher end";
    } else {
      EXPECT_NEAR(0, pitch, 1e-4f);
      EXPECT_NEAR(front.Position().y, back.Position().y, 1e-4f);
    }
    lastPitch = Pitch();
    lastHeight = user.GetNode().Position().y;
  }
  // The frame after, the stern on the water: settled on the bow's ramp and the water again.
  user.UpdateRampPositioning();
  EXPECT_NEAR((kWater + 0.5f + kWater) / 2, user.GetNode().Position().y, 1e-4f);
  EXPECT_LT(Pitch(), lastPitch - 5.0f) << "steeper: the stern dropped to the water";
}

}  // namespace

namespace {

// The user's racer held flat out down the first level until it rides one of the shipped ramps (its
// wedge collider on "Prop" below the ramp's model) and leaves it in a flip jump.
class RampOnTheFlume : public test::RacerScene {};

TEST_F(RampOnTheFlume, HeldFlatOutTheBoatRidesUpAShippedRampNoseUpAndLeavesItInAFlipJump) {
  HumanPlayer& user = User();
  Hold(true);
  RampProp* ridden = nullptr;
  float steepest = 0, speed = 0, raised = 0;
  for (int i = 0; i < 60 * kPerSecond && user.Action() != PlayerActionType::FlipJump; ++i) {
    if (RampProp* ramp = user.ActiveRamp()) {
      ridden = ramp;
      steepest = std::min(steepest, user.RampAngle());
    }
    speed = user.SpeedNormal();
    raised = ridden ? ridden->HeightFraction() : 0;
    Frames(1);
  }
  ASSERT_EQ(PlayerActionType::FlipJump, user.Action()) << "a ramp launched the boat";
  ASSERT_NE(nullptr, dynamic_cast<JumpRampProp*>(ridden));
  EXPECT_LT(steepest, -2.0f) << "nose up on the ramp";
  EXPECT_EQ(ridden, user.ActiveRamp()) << "the jump keeps the ramp it started from until the next measurement";
  const auto* flip = dynamic_cast<const FlipJumpPlayerAction*>(user.CurrentAction());
  ASSERT_NE(nullptr, flip);
  // The speed of the launch frame is the last one's (no throttle in the air); the ramp may have
  // moved a frame's worth of its cycle.
  EXPECT_NEAR(user.SpeedNormal(), speed, 0.02f);
  EXPECT_NEAR(user.SpeedNormal() * ridden->HeightFraction(), flip->Record().JumpScale, 0.02f);
  EXPECT_GT(flip->Record().JumpScale, 0.0f);
  EXPECT_NEAR(raised, ridden->HeightFraction(), 0.05f);
  EXPECT_NEAR(1.0f - kStep, user.BoostTime(), 1e-6f) << "the ramp's boost, a frame run down";
}

}  // namespace

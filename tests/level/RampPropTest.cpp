/*
 * Checks ramp props from the plain height arithmetic up to whole cycles in a stepped world. The
 * height scale drives the rest: boost and launch angle are worked out from it, and the phases move
 * it as the world steps. The number tests use a ramp without a track, while the others set up
 * pooled props on a track through an initialiser record. Set-up comes before any step, since it
 * picks the starting phase and that phase's time. The last tests cover a ramp that goes back to
 * its pool and the refusal of negative times at load.
 */
#include <memory>

#include <gtest/gtest.h>

#include "PropsSupport.h"
#include "level/CheatRampProp.h"
#include "level/JumpRampProp.h"
#include "level/LevelJumpRampProp.h"
#include "support/ExpectMath.h"
#include "support/TempAssets.h"

using namespace qw;

namespace {

using Ramps = test::ShippedProps;
using State = RampProp::State;

// Frames of 1/64 s add up exactly, so each phase ends in the frame its time runs out and the
// cycle's marks fall on frame edges.
constexpr float kExactFrame = 1.0f / 64;

// Gives null both for a null prop and for a prop of another type, so one ASSERT_NE after a Create
// covers both failures.
RampProp* AsRamp(Prop* prop) { return dynamic_cast<RampProp*>(prop); }

// A bare ramp on a node of its own with a "Model" child, for the numbers that need no track.
struct BareRamp {
  // The order of these members matters: they are initialised from top to bottom, so the "Model"
  // child hangs under the node before the constructor body calls Setup, which logs an error when
  // that child is absent.
  World world;
  Node& node = world.CreateNode("Ramp");
  Node& model = [this]() -> Node& {
    Node& m = world.CreateNode("Model");
    m.SetParent(&node, false);
    return m;
  }();
  RampProp& ramp = node.AddComponent<RampProp>();

  BareRamp() { ramp.Setup(PropType::JumpRamp, nullptr, RampPropInitialiser(nullptr, 0)); }
};

// A ramp of the shipped template with its designer values changed, set up afresh from the pool (the
// pool hands the same container out again).
template <class Tune>
RampProp* RetunedFrom(test::ShippedProps& t, PropType type, Tune tune) {
  // This first set-up serves to reach the pooled component. The new values are written before Free
  // and stay on it, and the second Create then starts its phase from them, for example with a
  // StateTimeLeft taken from the changed times.
  RampProp* ramp = AsRamp(t.Create(type, JumpRampPropInitialiser(t.track, 40, true)));
  if (!ramp) return nullptr;
  tune(*ramp);
  ramp->Container()->Free();
  return AsRamp(t.Create(type, JumpRampPropInitialiser(t.track, 40, true)));
}

}  // namespace

TEST(RampNumbers, BoostScaleAndLaunchAngleFollowTheHeightAndStopAtBothEnds) {
  BareRamp r;
  struct Case {
    float scale, boost, angle;
  };
  // The height is placed within 0.1 to 2 and the fraction is applied to a boost of 1 to 2 and an
  // angle of 0 to 10. For 1.05 the fraction is (1.05 - 0.1) / 1.9 = 0.5, hence 1.5 and 5. Heights
  // below 0.1 or above 2 give the end values.
  const Case cases[] = {{0.1f, 1, 0}, {2, 2, 10},    {1.05f, 1.5f, 5}, {0.0f, 1, 0},
                        {-1, 1, 0},   {2.5f, 2, 10}, {40, 2, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    r.ramp.SetRampScale(c.scale);
    // The height itself is not clamped: -1 and 40 read back as they were set, and just the boost
    // and the angle stop at their ends.
    EXPECT_FLOAT_EQ(c.scale, r.ramp.RampScale());
    EXPECT_NEAR(c.boost, r.ramp.BoostScale(), 1e-5f);
    EXPECT_NEAR(c.angle, r.ramp.LaunchAngle(), 1e-4f);
  }
}

TEST(RampNumbers, TheHeightChangesOnlyTheModelsVerticalScale) {
  BareRamp r;
  // Width and depth differ from 1 and from each other, so a ramp that scaled the model evenly or
  // swapped axes would fail here.
  r.model.SetLocalScale(Vec3(1.5f, 1, 0.7f));
  r.ramp.SetRampScale(0.3f);
  test::ExpectVec(Vec3(1.5f, 0.3f, 0.7f), r.model.LocalScale(), 1e-6f);
}

TEST(RampNumbers, AHeightRangeOfNoSpanGivesTheLoweredBoostAndNoAngle) {
  BareRamp r;
  // With both ends equal the fraction would be 0 / 0. It counts as 0 instead, even for a height of
  // 2 above the range, so the boost is the lower 1.2 and the angle 0.
  r.ramp.HeightScaleRange = Vec2(1, 1);
  r.ramp.SpeedBoostRange = Vec2(1.2f, 3);
  for (float scale : {0.5f, 1.0f, 2.0f}) {
    r.ramp.SetRampScale(scale);
    EXPECT_FLOAT_EQ(1.2f, r.ramp.BoostScale());
    EXPECT_FLOAT_EQ(0, r.ramp.LaunchAngle());
  }
}

TEST(RampNumbers, ARampWithoutAModelIsNamedAndReadsHeightZero) {
  World world;
  Node& node = world.CreateNode("Bare");
  auto& ramp = node.AddComponent<RampProp>();
  LogCapture log;
  // A missing model is logged but does not make Setup fail, so the prop goes on without a height
  // to change.
  EXPECT_TRUE(ramp.Setup(PropType::JumpRamp, nullptr, RampPropInitialiser(nullptr, 0)));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Bare: a ramp needs a child \"Model\""));
  // There is no model to take the 2, so the height reads 0. That lies below the range, which gives
  // the lowest boost of 1.
  ramp.SetRampScale(2);
  EXPECT_EQ(0, ramp.RampScale());
  EXPECT_EQ(1, ramp.BoostScale());
}

TEST_F(Ramps, ARampStandsOnTheTrackFacingDownIt) {
  RampProp* ramp = AsRamp(Create(PropType::JumpRamp, JumpRampPropInitialiser(track, 95, true)));
  ASSERT_NE(nullptr, ramp);
  Vec3 direction;
  const Vec3 position = track->GetPosWithDir(95, direction);
  test::ExpectVec(position, ramp->GetNode().Position(), 1e-4f);
  test::ExpectVec(direction, ramp->GetNode().Forward(), 1e-4f);
  EXPECT_FLOAT_EQ(95, ramp->DistStart());
}

TEST_F(Ramps, AnElevatingRampRisesHoldsFallsAndHoldsInSixSeconds) {
  RampProp* ramp = AsRamp(Create(PropType::JumpRamp, JumpRampPropInitialiser(track, 40, true)));
  ASSERT_NE(nullptr, ramp);
  EXPECT_EQ(State::Rising, ramp->CurrentState());
  EXPECT_FLOAT_EQ(0.1f, ramp->RampScale());
  EXPECT_FLOAT_EQ(1, ramp->StateTimeLeft());

  // The shipped jump ramp keeps the defaults: 1 s up, 2 s held, 1 s down, 2 s held.
  struct Mark {
    float at;  // seconds since set-up
    State state;
    float scale;
  };
  // The height runs linearly between 0.1 and 2, so half way is 0.1 + 1.9 * 0.5 = 1.05, both rising
  // at 0.5 s and falling at 3.5 s. The cycle lasts 6 s, so 6.5 s matches 0.5 s again. Marks must
  // stay in rising order, because the clock is not reset between them.
  const Mark marks[] = {{0.5f, State::Rising, 1.05f},       {0.75f, State::Rising, Math::Lerp(0.1f, 2, 0.75f)},
                        {1.5f, State::HoldingUp, 2},        {2.875f, State::HoldingUp, 2},
                        {3.5f, State::Falling, 1.05f},      {4.5f, State::HoldingDown, 0.1f},
                        {5.875f, State::HoldingDown, 0.1f}, {6.5f, State::Rising, 1.05f},
                        {7.5f, State::HoldingUp, 2}};
  float clock = 0;
  for (const Mark& m : marks) {
    SCOPED_TRACE(m.at);
    while (clock < m.at) {
      world.Step(kExactFrame);
      clock += kExactFrame;
    }
    EXPECT_EQ(m.state, ramp->CurrentState());
    EXPECT_NEAR(m.scale, ramp->RampScale(), 1e-4f);
  }
}

TEST_F(Ramps, OneLongFrameEndsRisingAtFullHeightAndStartsTheWholeHold) {
  RampProp* ramp = AsRamp(Create(PropType::JumpRamp, JumpRampPropInitialiser(track, 40, true)));
  ASSERT_NE(nullptr, ramp);
  world.Step(0.5f);
  EXPECT_EQ(State::Rising, ramp->CurrentState());
  EXPECT_NEAR(1.05f, ramp->RampScale(), 1e-5f);
  // Only 0.5 s of rising was left, so this frame overshoots by 2.5 s. The excess is dropped rather
  // than taken from the hold: one frame ends at most one phase, and the hold starts with its full
  // 2 s.
  world.Step(3);
  EXPECT_EQ(State::HoldingUp, ramp->CurrentState());
  EXPECT_FLOAT_EQ(2, ramp->RampScale());
  EXPECT_FLOAT_EQ(ramp->HoldTime, ramp->StateTimeLeft());
}

TEST_F(Ramps, AFallingRampLowersOverItsOwnFallTime) {
  // Rise and fall times differ here, so a ramp that lowered over its RiseTime would be caught. All
  // the values the expectations use are set, so the template's own numbers do not matter.
  RampProp* ramp = RetunedFrom(*this, PropType::HighJumpRamp, [](RampProp& r) {
    r.RiseTime = 1;
    r.HoldTime = 2;
    r.FallTime = 2;
    r.HeightScaleRange = Vec2(0.1f, 2);
  });
  ASSERT_NE(nullptr, ramp);
  world.Step(1);  // Rising ends
  world.Step(2);  // HoldingUp ends
  ASSERT_EQ(State::Falling, ramp->CurrentState());
  EXPECT_FLOAT_EQ(2, ramp->RampScale());
  EXPECT_FLOAT_EQ(2, ramp->StateTimeLeft());
  // One second of a two second fall is half way: 2 - 1.9 * 0.5 = 1.05. Over RiseTime it would
  // already be down at 0.1.
  world.Step(1);
  EXPECT_EQ(State::Falling, ramp->CurrentState());
  EXPECT_NEAR(1.05f, ramp->RampScale(), 1e-5f);
}

TEST_F(Ramps, PhasesOfNoLengthPassWithoutDividingByZero) {
  RampProp* ramp = RetunedFrom(*this, PropType::JumpRamp, [](RampProp& r) {
    r.RiseTime = 0;
    r.FallTime = 0;
  });
  ASSERT_NE(nullptr, ramp);
  // Set-up still starts in Rising. The first frame ends that empty phase at full height instead of
  // dividing by a time of 0.
  world.Step(kFrame);
  EXPECT_EQ(State::HoldingUp, ramp->CurrentState());
  EXPECT_FLOAT_EQ(2, ramp->RampScale());
  // Ends the 2 s hold and enters Falling, whose time is 0. It takes the next frame to end that
  // phase too, since a frame passes one phase at most.
  world.Step(2);
  world.Step(kFrame);
  EXPECT_EQ(State::HoldingDown, ramp->CurrentState());
  EXPECT_FLOAT_EQ(0.1f, ramp->RampScale());
}

TEST_F(Ramps, StaticAndLevelJumpRampsStandRaisedAndNeverMove) {
  struct Case {
    PropType type;
    // Held through the base type because the two ramps are set up from different initialiser
    // types.
    std::unique_ptr<RampPropInitialiser> initialiser;
    const char* child;
  };
  Case cases[] = {
      {PropType::StaticJumpRamp, std::make_unique<JumpRampPropInitialiser>(track, 60, false), "JumpRamp"},
      {PropType::LevelJumpRamp, std::make_unique<LevelJumpRampPropInitialiser>(track, 120), "LevelJumpRamp"}};
  for (Case& c : cases) {
    SCOPED_TRACE(EnumName(c.type));
    RampProp* ramp = AsRamp(Create(c.type, *c.initialiser));
    ASSERT_NE(nullptr, ramp);
    EXPECT_EQ(c.child, ramp->GetNode().Name());
    EXPECT_EQ(c.type, ramp->Type());
    // Just the static ramp has to report that it does not elevate. The level ramp is judged by its
    // state and height below.
    EXPECT_FALSE(ramp->ShouldElevate() && c.type == PropType::StaticJumpRamp);
    EXPECT_EQ(State::HoldingUp, ramp->CurrentState());
    EXPECT_FLOAT_EQ(ramp->HeightScaleRange.y, ramp->RampScale());
    EXPECT_FLOAT_EQ(ramp->HoldTime, ramp->StateTimeLeft());
    const Vec3 where = ramp->GetNode().Position();
    // 1200 frames are far more than one hold, so a hold that counted down would end within the
    // loop. ASSERT stops at the first bad frame instead of repeating the failure.
    for (int frame = 0; frame < 20 * 60; ++frame) {
      world.Step(kFrame);
      ASSERT_EQ(State::HoldingUp, ramp->CurrentState()) << "frame " << frame;
      ASSERT_FLOAT_EQ(ramp->HeightScaleRange.y, ramp->RampScale()) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(ramp->BaseLaunchAngle, ramp->LaunchAngle());
    EXPECT_FLOAT_EQ(ramp->SpeedBoostRange.y, ramp->BoostScale());
    test::ExpectVec(where, ramp->GetNode().Position(), 0);
  }
}

TEST_F(Ramps, AJumpRampIsStaticOrElevatingAsItsRecordSays) {
  // The same child serves both: the record decides each time it is set up.
  RampProp* ramp = AsRamp(Create(PropType::StaticJumpRamp, JumpRampPropInitialiser(track, 60, false)));
  ASSERT_NE(nullptr, ramp);
  EXPECT_FALSE(ramp->ShouldElevate());
  ramp->Container()->Free();
  ramp = AsRamp(Create(PropType::JumpRamp, JumpRampPropInitialiser(track, 60, true)));
  ASSERT_NE(nullptr, ramp);
  EXPECT_TRUE(ramp->ShouldElevate());
  EXPECT_EQ(State::Rising, ramp->CurrentState());
  EXPECT_FLOAT_EQ(0.1f, ramp->RampScale());
}

namespace {

// A container whose "JumpRamp" child is a cheat ramp, pooled as the level pools its props.
struct CheatRamps : test::ShippedProps {
  std::unique_ptr<Node> shape;
  Node* cheatParent = nullptr;
  // Optional because the pool can't be built until SetUp has made its template and parent.
  // Declared last, it is also destroyed before the template it was built from.
  std::optional<ObjectPool> cheats;

  void SetUp() override {
    test::ShippedProps::SetUp();
    shape = Node::NewTemplate("CheatProps");
    shape->AddComponent<Props>();
    Node& child = shape->AddChild(Node::NewTemplate("JumpRamp"));
    child.AddComponent<CheatRampProp>();
    child.AddChild(Node::NewTemplate("Model"));
    cheatParent = &world.CreateNode("Cheats");
    cheats.emplace("Cheats", *shape, *cheatParent, 2);
  }
};

}  // namespace

TEST_F(CheatRamps, ACheatRampRisesHoldsLowersAndGoesBackToItsPoolAtItsLoweredHold) {
  Node* node = cheats->AllocateObject();
  ASSERT_NE(nullptr, node);
  // The pool is passed along so that the ramp's container can go back to it when the ramp is done.
  auto* ramp =
      AsRamp(node->GetComponent<Props>()->Setup(PropType::JumpRamp, CheatRampPropInitialiser(track, 30), &*cheats));
  ASSERT_NE(nullptr, ramp);
  ASSERT_NE(nullptr, dynamic_cast<CheatRampProp*>(ramp));
  EXPECT_EQ(State::Rising, ramp->CurrentState());
  float clock = 0;
  State last = ramp->CurrentState();
  // The 10 s limit ends the loop if the ramp is not given back; the check on ActiveObjects then
  // fails instead of the test hanging.
  while (!cheats->ActiveObjects.empty() && clock < 10) {
    world.Step(kExactFrame);
    clock += kExactFrame;
    // Read only while the container is still out, so it ends as the state one frame before the
    // return: Falling in frame 255 of 256.
    if (!cheats->ActiveObjects.empty()) last = ramp->CurrentState();
  }
  EXPECT_TRUE(cheats->ActiveObjects.empty());
  // 1 s rising, 2 s held up, 1 s lowering: gone in the frame its lowering ends, never earlier.
  EXPECT_FLOAT_EQ(4, clock);
  EXPECT_EQ(State::Falling, last);
  // The pool switches the node off without destroying it, so the pointer is still good to read.
  EXPECT_EQ(State::HoldingDown, ramp->CurrentState());
  EXPECT_FALSE(node->ActiveSelf());
  EXPECT_EQ(cheatParent, node->Parent());
  // Off, it takes no more steps, and the pool hands it out again.
  world.Step(5);
  EXPECT_EQ(State::HoldingDown, ramp->CurrentState());
  EXPECT_EQ(node, cheats->AllocateObject());
}

namespace {

struct RampAssets : test::TempAssetsTest {
  void Register(ComponentRegistry& r) override { RegisterGameComponents(r); }
};

}  // namespace

TEST_F(RampAssets, ANegativeTimeInARampIsRefusedNamingTheField) {
  for (const char* field : {"RiseTime", "HoldTime", "FallTime", "JumpTime"}) {
    SCOPED_TRACE(field);
    const std::string name = std::string("props/Bad") + field;
    // Each field gets an asset of its own with a single negative value, so the message can be tied
    // to that field.
    Write(name, std::string(R"({ "components": [ { "type": "JumpRampProp", ")") + field + R"(": -1 } ] })");
    try {
      resources->LoadTemplate(name);
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string::npos, std::string(e.what()).find(std::string("field \"") + field + "\"")) << e.what();
      EXPECT_NE(std::string::npos, std::string(e.what()).find("cannot be negative")) << e.what();
    }
  }
}

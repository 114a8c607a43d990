// The racers on the shipped game, headless: the user's throttle and drift, leaving the flume,
// sinking and falling, the computer racers' cruise and lanes, and racers knocking into each other.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "flow/Game.h"
#include "flow/GameSettings.h"
#include "game/RaceSceneSupport.h"
#include "level/DuckEnemy.h"
#include "level/Level.h"
#include "physics/Contact.h"
#include "players/AIPlayer.h"
#include "players/Boat.h"
#include "players/FallPlayerAction.h"
#include "players/HumanPlayer.h"
#include "players/SinkPlayerAction.h"
#include "prefs/PreferenceStore.h"
#include "presentation/Extensions.h"
#include "render/MeshRenderer.h"
#include "scene/World.h"
#include "support/AllocationCounter.h"

using namespace qw;

namespace {

class Racers : public test::RaceScene {
 protected:
  // The user's racer left to the test: its own frame step no longer runs.
  HumanPlayer& Stopped() {
    User().SetEnabled(false);
    return User();
  }
};

class RacersAtQuarterSeconds : public Racers {
 protected:
  RacersAtQuarterSeconds() { frameTime = 0.25f; }
};

TEST_F(RacersAtQuarterSeconds, TheUsersBoatReachesTopSpeedIn8ThirdsOfASecondAndStopsInTwo) {
  Race(0);
  EXPECT_EQ(PlayerActionType::Drive, User().Action()) << "a racer set up on the water drives";
  HumanPlayer& user = Stopped();
  user.Velocity = 0;
  Hold(true);
  Frames(1);  // the hold is latched at the next frame
  int steps = 0;
  while (user.Velocity < 8.0f && steps < 100) {
    user.UpdateMovement(true, true);
    Frames(1);
    ++steps;
  }
  EXPECT_EQ(11, steps) << "0.75 a step: 10 steps give 7.5, the 11th (2.75 s, the first past 8/3 s) tops out";
  EXPECT_FLOAT_EQ(8.0f, user.Velocity);
  user.UpdateMovement(true, true);
  EXPECT_FLOAT_EQ(8.0f, user.Velocity) << "never past the boat's top speed";

  Hold(false);
  Frames(1);
  steps = 0;
  while (user.Velocity > 0 && steps < 100) {
    user.UpdateMovement(true, true);
    ++steps;
  }
  EXPECT_EQ(8, steps) << "4 a second: 2 s";
  // Not slowing down is asked for past the finish: the boat runs on.
  user.Velocity = 5;
  user.UpdateMovement(true, false);
  EXPECT_FLOAT_EQ(5.0f, user.Velocity);
}

TEST_F(RacersAtQuarterSeconds, InADemoTheUsersBoatTakesNoThrottleAndInTheCountdownNothingMoves) {
  main->PlayGame();  // the countdown
  HumanPlayer& user = Stopped();
  Hold(true);
  Frames(1);
  const float dist = user.TravelDist;
  user.UpdateMovement(true, true);
  EXPECT_EQ(0.0f, user.Velocity);
  EXPECT_EQ(dist, user.TravelDist);
  main->ShowHomScreen();  // a demo
  Stopped();
  user.UpdateMovement(true, true);
  EXPECT_EQ(0.0f, user.Velocity);
}

TEST_F(Racers, BendsPushTheBoatToTheirOutsideAndTheFlumeBringsItBack) {
  Race(0);
  HumanPlayer& user = Stopped();
  user.Velocity = 8;
  struct Case {
    float yaw;  // yaw change of the last frame, old minus new: negative turns right
    float sign;
  } cases[] = {{-3.0f, -1.0f}, {3.0f, 1.0f}};
  for (const Case& c : cases) {
    user.SetLateralAbs(0);
    user.RotationDeltaY = c.yaw;
    user.UpdateLateralPos();
    EXPECT_EQ(c.sign, Math::Sign(user.LateralAbs())) << c.yaw;
    EXPECT_GT(std::abs(user.LateralAbs()), 0.0f);
  }
  // Straight on, it drifts back to the middle at 0.02 of its speed.
  user.SetLateralAbs(0.5f);
  user.RotationDeltaY = 0;
  user.UpdateLateralPos();
  EXPECT_NEAR(0.5f - 8 * 0.02f * frameTime, user.LateralAbs(), 1e-5f);
}

class RacersAtTenthSeconds : public Racers {
 protected:
  RacersAtTenthSeconds() { frameTime = 0.1f; }
  // One drive step with the boat pushed past the band's left edge.
  void OffStep(HumanPlayer& user) {
    user.SetLateralAbs(-5);
    user.RotationDeltaY = 0;
    user.UpdateLateralPos();
    Frames(1);
  }
};

TEST_F(RacersAtTenthSeconds, AtTopSpeedPastTheEdgeFromTheThirdLevelOnTheBoatFallsOnTheFourthFrameAfterTheTimerStarts) {
  struct Case {
    int level;
    float speed;
    bool falls;
  } cases[] = {{0, 8, false}, {1, 8, false}, {2, 7.9f, false}, {2, 8, true}, {3, 8, true}};
  for (const Case& c : cases) {
    Race(c.level);
    HumanPlayer& user = Stopped();
    // On a plain stretch: the start line is never inside a widened curve.
    user.TravelDist = TheGame().Level()->StartLineDist();
    user.Velocity = c.speed;
    OffStep(user);
    if (c.falls) {
      EXPECT_NEAR(0.33f, user.OffTrackTimer(), 1e-6f);
    }
    for (int frame = 1; frame <= 3; ++frame) {
      OffStep(user);
      EXPECT_FALSE(user.IsFalling()) << "level " << c.level << ", frame " << frame;
    }
    OffStep(user);
    EXPECT_EQ(c.falls, user.IsFalling()) << "level " << c.level << " at speed " << c.speed;
    const Vec2 limits = TheGame().Level()->GetTrackLateralLimits(user.TravelDist) * 0.9f;
    EXPECT_FLOAT_EQ(limits.x, user.LateralAbs()) << "held at the band's edge";
  }
}

TEST_F(RacersAtQuarterSeconds, ADuckSinksTheBoatInFourFramesHalfAUnitUnderAndEndsTheRunOnce) {
  Race(3);
  Node* duck = nullptr;
  for (int i = 0; i < 40 && !duck; ++i) {
    for (const Ref<Node>& d : TheGame().Level()->EnemyPool()->ActiveObjects)
      if (auto* e = d ? d->GetComponentInChildren<DuckEnemy>() : nullptr; e && e->GetNode().ActiveInHierarchy())
        duck = &e->GetNode();
    if (!duck) Frames(1);
  }
  ASSERT_NE(nullptr, duck);
  HumanPlayer& user = User();
  const Contact touch{nullptr, nullptr, duck, {}};
  const int adsTurn = PreferenceStore::Of(GetWorld()).GetInt(Main::AdsTurnKey, 0);

  user.OnContact(touch);
  ASSERT_EQ(PlayerActionType::Sink, user.Action());
  const auto& sinking = *dynamic_cast<const SinkPlayerAction*>(user.CurrentAction());
  Frames(2);
  EXPECT_FLOAT_EQ(0.5f, sinking.SinkNormal());
  user.OnContact(touch);  // another duck on the sinking boat
  EXPECT_FLOAT_EQ(0.5f, sinking.SinkNormal()) << "the sink goes on, it does not start again";
  Frames(1);
  EXPECT_FALSE(user.IsDead());
  Frames(1);  // the fourth tick
  EXPECT_TRUE(user.IsDead());
  EXPECT_NEAR(0.5f, user.TrackPos().y - user.GetNode().Position().y, 0.05f) << "half a unit under in the last tick";
  EXPECT_EQ(PanelType::GameOver, Ui().ActivePanel());
  EXPECT_EQ(adsTurn + 1, PreferenceStore::Of(GetWorld()).GetInt(Main::AdsTurnKey, 0));

  user.OnContact(touch);  // a duck on the wreck
  Frames(8);
  EXPECT_TRUE(user.IsDead());
  EXPECT_EQ(adsTurn + 1, PreferenceStore::Of(GetWorld()).GetInt(Main::AdsTurnKey, 0)) << "one game over";
}

TEST_F(Racers, AFallHopsOutOfTheFlumeAndWrecksTheBoatOnTheGround) {
  Race(2);
  HumanPlayer& user = User();
  const float ground = TheGame().Level()->GroundHeight();
  const Vec3 side = user.LateralNormal();
  const FallPlayerActionInitialiser fall(side, ground);
  Frames(1);
  user.ChangeAction(PlayerActionType::Fall, &fall);
  const auto& falling = *dynamic_cast<const FallPlayerAction*>(user.CurrentAction());
  const Vec3 expected = user.WorldVelocity() * 10.0f + side * 0.1f + Vec3(0, 4, 0);
  EXPECT_NEAR(0.0f, Math::Distance(expected, falling.FallVelocity()), 1e-4f) << "it keeps its heading and hops";
  const float start = user.GetNode().Position().y;
  Frames(10);
  EXPECT_GT(user.GetNode().Position().y, start) << "up first";
  int frames = 0;
  while (!user.IsDead() && frames < 600) {
    Frames(1);
    ++frames;
  }
  EXPECT_TRUE(user.IsDead());
  EXPECT_FLOAT_EQ(ground, user.GetNode().Position().y) << "stopped on the ground";
  EXPECT_EQ(PanelType::GameOver, Ui().ActivePanel());
}

TEST_F(Racers, ComputerBoatsCruiseAt72In72SecondsAndChangeLanes) {
  Race(0);
  AIPlayer& ai = *Computers().front();
  ai.Velocity = 0;
  const float start = ai.LateralPos();
  bool moved = false;
  for (int i = 0; i < 60 * 7 + 12; ++i) {
    Frames(1);
    moved = moved || std::abs(ai.LateralPos() - start) > 0.2f;
    if (ai.IsJumping()) break;  // a ramp would take it off the water
  }
  if (!ai.IsJumping()) {
    EXPECT_NEAR(7.2f, ai.Velocity, 1e-3f) << "1 unit a second to 0.9 of the top speed";
  }
  EXPECT_TRUE(moved) << "it picks a new lane every second";
  EXPECT_LE(std::abs(ai.LateralPos()), 0.9f);
}

TEST_F(Racers, TouchingBoatsArePushedApartWithinTheBoundsAndTheOneBehindIsSlowed) {
  Race(0);
  std::vector<AIPlayer*> ai = Computers();
  ASSERT_GE(ai.size(), 2u);
  AIPlayer& a = *ai[0];
  AIPlayer& b = *ai[1];
  for (AIPlayer* p : {&a, &b}) p->SetEnabled(false);
  const float h = a.LateralWidth() * 1.05f * 0.5f;
  ASSERT_GT(h, 0.0f);
  struct Case {
    float a, b;            // lateral places before
    float aAfter, bAfter;  // and after
  } cases[] = {
      {0.0f, 0.0f, 0.0f, 2 * h},             // side by side: the other goes right
      {0.3f, 0.2f, 0.3f, 0.3f - 2 * h},      // the other on its left goes left
      {0.9f - h, 0.9f, 0.9f - 2 * h, 0.9f},  // the other stopped at the bound: this one gives way
  };
  for (const Case& c : cases) {
    a.SetLateral(c.a);
    b.SetLateral(c.b);
    a.TravelDist = 10;
    b.TravelDist = 12;
    a.SpeedScale = b.SpeedScale = 1;
    a.LateralVelocity = b.LateralVelocity = 3;
    a.OnContact(Contact{nullptr, nullptr, &b.GetNode(), {}});
    EXPECT_NEAR(c.aAfter, a.LateralPos(), 1e-5f) << c.a << " / " << c.b;
    EXPECT_NEAR(c.bAfter, b.LateralPos(), 1e-5f) << c.a << " / " << c.b;
    EXPECT_EQ(0.0f, a.LateralVelocity);
    EXPECT_EQ(0.0f, b.LateralVelocity);
    EXPECT_EQ(0.5f, a.SpeedScale) << "the one behind";
    EXPECT_EQ(1.0f, b.SpeedScale);
  }
}

}  // namespace

// A racer keeps one boat per template below "Character", made as the race is set up: the upgrade
// switches to its copy making nothing, and the next level sets the same boat up again, its wrecked
// hull shown again.
TEST_F(Racers, ARacerKeepsItsBoatsAndTheUpgradeMakesNothing) {
  Race(0);
  HumanPlayer& user = User();
  const GameSettings& settings = GameSettings::Instance(GetWorld());
  ASSERT_GE(settings.BoatModels.size(), 2u);
  Node* character = Extensions::FindIncludingInactive(&user.GetNode(), "Character");
  ASSERT_NE(nullptr, character);
  ASSERT_EQ(2u, character->ChildCount()) << "the boat and its upgrade";
  auto shown = [](const Boat& boat) {
    std::vector<MeshRenderer*> renderers;
    boat.Model()->GetComponentsInChildren(renderers, true);
    return std::count_if(renderers.begin(), renderers.end(), [](const MeshRenderer* r) { return r->Enabled(); });
  };
  Boat* normal = user.Boat();
  ASSERT_NE(nullptr, normal);
  const auto parts = shown(*normal);
  ASSERT_GT(parts, 0);
  normal->Explode();
  EXPECT_EQ(0, shown(*normal)) << "wrecked";

  const std::int64_t before = AllocationCount();
  user.UpgradeBoat(settings.BoatModels[1].Get());
  EXPECT_EQ(0, AllocationCount() - before);
  ASSERT_NE(nullptr, user.Boat());
  EXPECT_NE(normal, user.Boat());
  EXPECT_TRUE(user.Boat()->Enlarged());
  EXPECT_FALSE(normal->GetNode().ActiveSelf());

  Race(1);
  EXPECT_EQ(normal, User().Boat()) << "the same boat, set up again";
  EXPECT_TRUE(normal->GetNode().ActiveSelf());
  EXPECT_FALSE(normal->Enlarged());
  EXPECT_EQ(parts, shown(*normal));
  EXPECT_EQ(2u, character->ChildCount());
  for (AIPlayer* racer : Computers())
    EXPECT_EQ(1u, Extensions::FindIncludingInactive(&racer->GetNode(), "Character")->ChildCount());
}

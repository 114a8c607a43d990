// The jumps on the shipped game: what the stern leaving a ramp launches, the flip jump's arc, flips,
// landings and bounces, and the level jump onto the next level's start line.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "RacerSceneSupport.h"
#include "level/JumpRampProp.h"
#include "level/LevelJumpRampProp.h"
#include "particles/TrailRenderer.h"
#include "players/FlipJumpPlayerAction.h"
#include "players/LevelJumpPlayerAction.h"
#include "presentation/Extensions.h"
#include "support/ExpectMath.h"

using namespace qw;
using qw::test::ExpectVec;

namespace {

// The angle of a rotation from level, degrees.
float AngleFromLevel(const Quat& q) { return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(q.w)))); }

// Also false when the boat has no SpeedTrail node. It reads the renderer's own switch, which is
// expected to be off in the air and on while driving.
bool TrailShown(const Player& racer) {
  const Node* trail = Extensions::FindIncludingInactive(&racer.Boat()->GetNode(), "SpeedTrail");
  return trail && trail->GetComponent<TrailRenderer>()->Enabled();
}

// One frame of a racer's flight, taken after the frame.
struct Sample {
  float y, trackY, progress;
  // Both are -1 in a sample taken when the racer is no longer in a flip jump, as in the last one
  // after a landing.
  int bounces, flips;
  float tilt;  // the boat's own rotation from level, degrees
  bool trail, jumping;
};

// Puts racers of the shipped scene into jumps, either by reporting the stern's exit from a ramp or
// by starting the jump action with a record made in the test. The flight tests then step frame by
// frame and compare height, progress, flips and coins with worked-out values.
class Jumps : public test::RacerScene {
 protected:
  const FlipJumpPlayerAction* Flip(const Player& racer) {
    return dynamic_cast<const FlipJumpPlayerAction*>(racer.CurrentAction());
  }
  // Starts a flip jump and samples every frame until the racer drives again (or `limit` frames);
  // the screen is held for the first `heldFrames` frames.
  std::vector<Sample> FlipJump(Player& racer, const FlipJumpPlayerActionInitialiser& record, int heldFrames = 0,
                               int limit = 10 * kPerSecond) {
    // Taken before the jump begins, because the arc test measures heights from a line that starts
    // here.
    launchY = racer.GetNode().Position().y;
    racer.ChangeAction(PlayerActionType::FlipJump, &record);
    EXPECT_EQ(0.0f, racer.JumpProgress()) << "at take-off";
    std::vector<Sample> samples;
    // The condition is tested before the frame and the sample taken after it, so a jump that ends
    // adds one last sample with jumping false. Index i holds the state after frame i + 1, and the
    // size of the result is the number of frames the jump lasted.
    for (int i = 0; i < limit && racer.IsJumping(); ++i) {
      // Set before the frame that is to see it: with heldFrames 32 the screen is down for frames 1
      // to 32 and up from 33.
      Hold(i < heldFrames);
      Frames(1);
      const FlipJumpPlayerAction* flip = Flip(racer);
      const bool jumping = racer.IsJumping();
      samples.push_back({racer.GetNode().Position().y, racer.TrackPos().y, racer.JumpProgress(),
                         flip ? flip->BounceCount() : -1, flip ? flip->FlipCount() : -1,
                         AngleFromLevel(racer.BoatRotation()), TrailShown(racer), jumping});
    }
    // Lets go, so that a hold longer than the jump doesn't carry into what the test does next.
    Hold(false);
    return samples;
  }
  int Coins() { return main->PlayerData().Coins(); }
  int FlipBonus() { return GameSettings::Instance(GetWorld()).FlipBonusBaseScore; }

  float launchY = 0;
};

// ---- launch from a ramp ----

TEST_F(Jumps, TheSternLeavingAJumpRampBoostsAndLaunchesAFlipJumpScaledBySpeedAndRampHeight) {
  const std::vector<JumpRampProp*> ramps = Ramps<JumpRampProp>();
  ASSERT_FALSE(ramps.empty()) << "the first level has jump ramps";
  AIPlayer* computer = Computer();
  ASSERT_NE(nullptr, computer);
  struct Case {
    const char* what;
    bool computer;
    float speed;   // share of the boat's top speed
    float height;  // the ramp between lowered (0) and raised (1)
    float scale;   // of the jump; 0 launches none
  };
  // The scale is speed times ramp height, so a half of each gives 0.25, and a zero in either gives
  // no jump.
  const Case cases[] = {
      {"top speed, raised", false, 1, 1, 1},
      {"half speed, raised", false, 0.5f, 1, 0.5f},
      {"top speed, half raised", false, 1, 0.5f, 0.5f},
      {"half speed, half raised", false, 0.5f, 0.5f, 0.25f},
      {"top speed, lowered", false, 1, 0, 0},
      {"at rest, raised", false, 0, 1, 0},
      {"computer, top speed, raised", true, 1, 1, 1},
      {"computer, half speed, raised", true, 0.5f, 1, 0.5f},
  };
  for (JumpRampProp* ramp : ramps) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << ramp->GetNode().Path() << ": " << c.what);
      Player& racer = c.computer ? static_cast<Player&>(*computer) : User();
      racer.ChangeAction(PlayerActionType::Drive);
      Frames(1);  // the last boost runs down a little
      // The boost must be below full here, or the check after the exit couldn't tell a fresh boost
      // from the one an earlier case started.
      ASSERT_LT(User().BoostTime(), 1.0f);
      SetHeight(*ramp, c.height);
      racer.Velocity = racer.Boat()->MaxSpeed * c.speed;
      racer.OnBoatRearExitRamp(*ramp);
      if (c.computer)
        EXPECT_LT(User().BoostTime(), 1.0f) << "only the user's racer has a boost";
      else
        EXPECT_EQ(1.0f, User().BoostTime()) << "the boost starts, jump or none";
      if (c.scale == 0) {
        EXPECT_EQ(PlayerActionType::Drive, racer.Action()) << "no jump";
        continue;
      }
      ASSERT_EQ(PlayerActionType::FlipJump, racer.Action());
      const FlipJumpPlayerAction* flip = Flip(racer);
      ASSERT_NE(nullptr, flip);
      const FlipJumpPlayerActionInitialiser& r = flip->Record();
      EXPECT_NEAR(c.scale, r.JumpScale, 1e-4f);
      // Angle, height and time are the ramp's, while the bounces are the racer's own. The flip
      // time is 0.5 s for the user and 0 for a computer racer, which doesn't flip.
      EXPECT_EQ(ramp->BaseLaunchAngle, r.LaunchAngle);
      EXPECT_EQ(ramp->JumpHeight, r.JumpHeight);
      EXPECT_EQ(ramp->JumpTime, r.JumpTime);
      EXPECT_EQ(static_cast<float>(racer.JumpBounces), r.JumpBounces);
      EXPECT_EQ(c.computer ? 0.0f : 0.5f, r.FlipTime);
    }
  }
  User().ChangeAction(PlayerActionType::Drive);
  computer->ChangeAction(PlayerActionType::Drive);
}

TEST_F(Jumps, TheSternLeavingTheLevelJumpRampThrowsTheBoatAtTheNextStartLineAtAnySpeed) {
  const std::vector<LevelJumpRampProp*> ramps = Ramps<LevelJumpRampProp>();
  ASSERT_EQ(1u, ramps.size()) << "one level-jump ramp past the finish";
  const Vec3 landing = TheGame().NextLevel()->StartLinePos();
  // Standing still is included: speed 0 still jumps here, where a jump ramp would launch nothing.
  for (const float speed : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(speed);
    User().ChangeAction(PlayerActionType::Drive);
    User().Velocity = User().Boat()->MaxSpeed * speed;
    User().OnBoatRearExitRamp(*ramps[0]);
    ASSERT_EQ(PlayerActionType::LevelJump, User().Action());
    const auto* jump = dynamic_cast<const LevelJumpPlayerAction*>(User().CurrentAction());
    ASSERT_NE(nullptr, jump);
    ExpectVec(landing, jump->Record().LandPos);
    EXPECT_EQ(ramps[0]->BaseLaunchAngle, jump->Record().LaunchAngle);
    // Unlike in the flip jump, height and time are the racer's own, and the ramp gives the angle.
    EXPECT_EQ(User().JumpHeight, jump->Record().JumpHeight);
    EXPECT_EQ(User().JumpTime, jump->Record().JumpTime);
  }
  User().ChangeAction(PlayerActionType::Drive);
}

// ---- the flip jump's arc ----

TEST_F(Jumps, TheArcAndItsBounceLastAndRiseInProportionToTheJumpScale) {
  struct Case {
    float scale;
    int arcFrames, bounceFrames;  // 64 a second: 3 s × scale, then 0.225 s × scale rounded up
    float height, bounceHeight;
  };
  // At scale 1 the bounce takes 0.225 × 64 = 14.4 frames, so 15; at 0.5 it takes 7.2, so 8.
  const Case cases[] = {{1, 192, 15, 3, 0.225f}, {0.5f, 96, 8, 1.5f, 0.1125f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    ASSERT_TRUE(TrailShown(User())) << "driving shows the trail";
    // The third value is the jump time in seconds, followed by the scale, the bounces and the flip
    // time. The time stays 3 in both cases, so a shorter arc is the scale's doing.
    const std::vector<Sample> s = FlipJump(User(), {10, 3, 3, c.scale, 1, User().FlipTime()});
    ASSERT_EQ(std::size_t(c.arcFrames + c.bounceFrames), s.size()) << "arc, one bounce, then driving";
    EXPECT_FALSE(s.back().jumping);
    EXPECT_EQ(PlayerActionType::Drive, User().Action());
    EXPECT_TRUE(s.back().trail) << "the trail is back after landing";
    EXPECT_EQ(0.0f, s.back().progress);

    float highest = 0, highestBounce = 0;
    // k counts frames from 1: k = arcFrames is the touch-down, and k = arcFrames + bounceFrames is
    // the first frame of driving, checked above through s.back().
    for (int k = 1; k <= static_cast<int>(s.size()); ++k) {
      const Sample& f = s[std::size_t(k - 1)];
      SCOPED_TRACE(k);
      if (k < c.arcFrames) {
        ASSERT_EQ(0, f.bounces);
        // The share of the arc flown: frame 96 of 192 gives 0.5, where the sine is 1 and the boat
        // is 3 above the line.
        const float a = float(k) / float(c.arcFrames);
        EXPECT_NEAR(a, f.progress, 1e-5f);
        // Above the line from the lip down to the flume, by sin(pi a) of the jump's height.
        const float line = f.trackY + (launchY - f.trackY) * (1 - a);
        EXPECT_NEAR(c.height * std::sin(a * std::numbers::pi_v<float>), f.y - line, 1e-3f);
        highest = std::max(highest, f.y - line);
      } else if (k == c.arcFrames) {
        EXPECT_EQ(1, f.bounces) << "the arc ends on its frame and a good landing bounces";
        EXPECT_NEAR(f.trackY, f.y, 1e-4f) << "touching down on the flume";
      } else if (k < c.arcFrames + c.bounceFrames) {
        EXPECT_EQ(1, f.bounces);
        highestBounce = std::max(highestBounce, f.y - f.trackY);
      }
      if (k < c.arcFrames + c.bounceFrames) {
        EXPECT_FALSE(f.trail) << "no trail in the air";
      }
    }
    EXPECT_NEAR(c.height, highest, 1e-4f) << "the middle of the arc";
    EXPECT_LE(highestBounce, c.bounceHeight + 1e-4f);
    // Half of a 7.2-frame bounce is 3.6 frames, which falls between two samples, so the highest
    // sample may be a little short of the peak.
    EXPECT_GT(highestBounce, c.bounceHeight * 0.98f);
    EXPECT_NEAR(c.scale * 3, float(c.arcFrames) / kPerSecond, 1e-6f);
  }
}

// ---- flips ----

TEST_F(Jumps, HoldingChainsFlipsBackToBackAndEachCompletedFlipPaysItsNumberTimesTheBonus) {
  struct Case {
    const char* what;
    int heldFrames;
    int flips;
  };
  // Another flip starts if the screen is still down past the end of the last: 32 held frames stop
  // at one flip, while 33 start a second that completes without the hold. 192 / 32 = 6, so the
  // sixth ends on the touch-down frame, still counts as a level landing, and holding longer adds
  // none.
  const Case cases[] = {
      {"never held: the first flip starts by itself", 0, 1},
      {"let go as the first flip ends", 32, 1},
      {"held one frame into the second", 33, 2},
      {"held for the whole arc", 192, 6},
      {"held on through the bounce", 10 * kPerSecond, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = Coins();
    const std::vector<Sample> s = FlipJump(User(), {10, 3, 3, 1, 1, User().FlipTime()}, c.heldFrames);
    ASSERT_FALSE(s.empty());
    // Each flip takes FlipTime (32 frames) and is reported on the frame it completes.
    std::vector<int> reportedAt;
    int flips = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
      if (s[i].jumping && s[i].flips != flips) {
        // The last sample, where flips is -1, is kept out by the jumping test above.
        EXPECT_EQ(flips + 1, s[i].flips) << "counted one by one";
        flips = s[i].flips;
        reportedAt.push_back(int(i) + 1);
      }
    ASSERT_EQ(std::size_t(c.flips), reportedAt.size());
    for (int n = 1; n <= c.flips; ++n) EXPECT_EQ(32 * n, reportedAt[std::size_t(n - 1)]) << "flip " << n;
    // Flip n pays n times the bonus, which sums to n(n + 1) / 2 bonuses: 1 for one flip, 3 for two
    // and 21 for six.
    EXPECT_EQ(before + FlipBonus() * c.flips * (c.flips + 1) / 2, Coins());
    // Level from the last flip on, a good landing, one bounce, then driving.
    for (std::size_t i = std::size_t(reportedAt.back()); i < s.size(); ++i) EXPECT_NEAR(0, s[i].tilt, 1e-3f) << i;
    EXPECT_EQ(std::size_t(192 + 15), s.size());
    EXPECT_EQ(1, s[191].bounces);
    EXPECT_EQ(PlayerActionType::Drive, User().Action());
    EXPECT_NEAR(0, AngleFromLevel(User().BoatRotation()), 1e-3f);
  }
}

TEST_F(Jumps, TouchingDownMidFlipSnapsLevelWithoutABounceAndThatFlipPaysNothing) {
  const int before = Coins();
  // 2.75 s of arc (176 frames): five flips end at 160, the sixth is half-way round at touch-down.
  const std::vector<Sample> s = FlipJump(User(), {10, 3, 2.75f, 1, 1, User().FlipTime()}, 10 * kPerSecond);
  ASSERT_EQ(176u, s.size()) << "no bounce: driving on from the touch-down frame";
  // Index 174 is frame 175, which is 15 of 32 frames into the sixth flip.
  EXPECT_GT(s[174].tilt, 15.0f) << "a frame before touch-down the boat is well off level";
  EXPECT_EQ(5, s[174].flips);
  for (const Sample& f : s) EXPECT_EQ(f.jumping ? 0 : -1, f.bounces);
  EXPECT_EQ(PlayerActionType::Drive, User().Action());
  EXPECT_EQ(0.0f, AngleFromLevel(User().BoatRotation())) << "snapped level";
  EXPECT_TRUE(s.back().trail);
  // 1 + 2 + 3 + 4 + 5 = 15; a paid sixth flip would make it 21.
  EXPECT_EQ(before + FlipBonus() * 15, Coins()) << "flips 1 to 5 only";
  // FlipJump has let go of the screen, so this is a new press, and while driving it must neither
  // start a jump nor pay coins.
  Hold(true);
  Frames(kPerSecond);
  EXPECT_EQ(PlayerActionType::Drive, User().Action()) << "and drives on";
  EXPECT_EQ(before + FlipBonus() * 15, Coins());
}

TEST_F(Jumps, AComputerRacerNeverFlipsAndBouncesItsJumpBouncesTimes) {
  AIPlayer* computer = Computer();
  ASSERT_NE(nullptr, computer);
  EXPECT_EQ(0.0f, computer->FlipTime());
  computer->JumpBounces = 2;
  const int before = Coins();
  // The screen is held throughout, to show that the user's hold does nothing for a computer racer.
  const std::vector<Sample> s =
      FlipJump(*computer, {10, 3, 3, 1, computer->JumpBounces, computer->FlipTime()}, 10 * kPerSecond);
  ASSERT_EQ(std::size_t(192 + 15 + 15), s.size()) << "the arc and two bounces";
  int most = 0;
  for (const Sample& f : s) {
    EXPECT_EQ(f.jumping ? 0 : -1, f.flips);
    EXPECT_NEAR(0, f.tilt, 1e-3f);
    most = std::max(most, f.bounces);
  }
  EXPECT_EQ(2, most);
  EXPECT_EQ(PlayerActionType::Drive, computer->Action());
  EXPECT_EQ(before, Coins());
}

// ---- the level jump ----

TEST_F(Jumps, TheLevelJumpPeaksHalfWayAtItsHeightLandsOnTheSpotAndPutsTheUsersRacerAway) {
  HumanPlayer& user = User();
  user.Velocity = user.Boat()->MaxSpeed;  // the flight itself goes nowhere along the flume
  const float dist = user.TravelDist;
  const Vec3 start = user.GetNode().Position();
  const Vec3 land = TheGame().NextLevel()->StartLinePos();
  ASSERT_GT(Math::Distance(start, land), 10.0f);
  const LevelJumpPlayerActionInitialiser record(land, 30, 3, 2, 1);
  user.ChangeAction(PlayerActionType::LevelJump, &record);
  EXPECT_FALSE(TrailShown(user));
  std::vector<float> heights;
  for (int k = 1; k <= 2 * kPerSecond; ++k) {
    SCOPED_TRACE(k);
    // Checked before the frame runs, so the jump must last into frame 128 and not end sooner.
    ASSERT_EQ(PlayerActionType::LevelJump, user.Action());
    Frames(1);
    heights.push_back(user.GetNode().Position().y);
    EXPECT_EQ(dist, user.TravelDist);
    // Frame 128 ends the jump, so progress is followed up to 127 / 128.
    if (k < 2 * kPerSecond) {
      EXPECT_NEAR(float(k) / 128, user.JumpProgress(), 1e-5f);
    }
  }
  EXPECT_NEAR(start.y + 3, heights[63], 1e-4f) << "the apex at 1 s";
  // Index 63 is frame 64 of 128. max_element gives the first of equal largest values, so this also
  // rules out an earlier frame at the same height.
  EXPECT_EQ(heights.begin() + 63, std::max_element(heights.begin(), heights.end()));
  ExpectVec(land, user.GetNode().Position());
  EXPECT_TRUE(user.IsDead());
  EXPECT_EQ(PlayerActionType::None, user.Action());
  EXPECT_FALSE(user.GetNode().ActiveSelf());
  // Another second shows that the racer stays where it landed once it has no action.
  Frames(kPerSecond);
  ExpectVec(land, user.GetNode().Position());
}

}  // namespace

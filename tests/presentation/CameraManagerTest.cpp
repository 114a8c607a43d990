// The chase camera: where it stands behind a racer, how fast it gets there, how its view narrows
// through a jump, and how it turns towards a look position once no racer is tracked.

#include <gtest/gtest.h>

#include <cmath>

#include "players/Player.h"
#include "presentation/CameraManager.h"
#include "render/Camera.h"
#include "scene/World.h"
#include "support/ExpectMath.h"

using namespace qw;
using namespace qw::test;

namespace {

// A racer that stands where it is put, part way through a jump as the test says.
class JumpingRacer : public Player {
  QW_COMPONENT(JumpingRacer)

 public:
  float Progress = 0;
  float JumpProgress() const override { return Progress; }
  void OnBoatCollision() override {}
  void Update() override {}
};

// Frames of an eighth of a second: speeds times this are exact in floats.
constexpr float kFrame = 0.125f;

struct ChaseCamera : ::testing::Test {
  World world;
  Node& eye = world.CreateNode("Main Camera");
  Camera& camera = eye.AddComponent<Camera>();
  CameraManager& manager = eye.AddComponent<CameraManager>();
  Node& boat = world.CreateNode("Racer");
  JumpingRacer& racer = boat.AddComponent<JumpingRacer>();

  // Where the camera chases the racer from, worked out by hand: right of travel, back along the
  // level forward and up, TrackingDist away.
  Vec3 ChasePlace(const Vec3& right, const Vec3& levelForward) const {
    return boat.Position() + Math::Normalized(right - levelForward + Dir::Up) * manager.TrackingDist;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.Step(kFrame);
  }
};

}  // namespace

TEST_F(ChaseCamera, DefaultsAreTheDesignersValues) {
  EXPECT_EQ(Vec3(0, 0, 0), manager.LookPosition);
  EXPECT_EQ(1, manager.RotateSpeed);
  EXPECT_EQ(Vec2(60, 40), manager.FOVRange);
  EXPECT_EQ(8, manager.TrackingDist);
  EXPECT_EQ(4, manager.TrackingMoveSpeed);
  EXPECT_EQ(nullptr, manager.TrackedPlayer());
}

TEST_F(ChaseCamera, WithoutTransitionItStandsBehindRightAndAboveTheRacerAtOnce) {
  struct Case {
    const char* what;
    Vec3 position;
    Quat rotation;
    Vec3 right, levelForward;  // -cross(level forward, the racer's up) and the forward without its pitch, by hand
  };
  const Case cases[] = {
      {"down +z", {0, 0, 0}, kIdentity, {1, 0, 0}, {0, 0, 1}},
      {"turned to +x", {5, 2, -3}, Math::AngleAxis(90, Dir::Up), {0, 0, -1}, {1, 0, 0}},
      {"turned to -z", {-4, 1, 7}, Math::AngleAxis(180, Dir::Up), {-1, 0, 0}, {0, 0, -1}},
      // The forward's pitch is left out; the racer's tilted up shortens the sideways part.
      {"nose down a drop",
       {0, 3, 10},
       Math::AngleAxis(30, Dir::Right),
       {std::cos(30 * Math::kDeg2Rad), 0, 0},
       {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boat.SetPositionAndRotation(c.position, c.rotation);
    eye.SetPosition(Vec3(100, 100, 100));
    manager.TrackPlayer(&racer, true);
    EXPECT_EQ(&racer, manager.TrackedPlayer());
    ExpectVec(ChasePlace(c.right, c.levelForward), eye.Position());
    EXPECT_NEAR(manager.TrackingDist, Math::Distance(eye.Position(), boat.Position()), 1e-4f);
    ExpectVec(Math::Normalized(boat.Position() - eye.Position()), eye.Forward());
    EXPECT_GT(eye.Up().y, 0) << "world up";
    EXPECT_NEAR(0, eye.Right().y, 1e-5f) << "no roll";
  }
}

TEST_F(ChaseCamera, WithATransitionItMovesAtTrackingMoveSpeedAndArrivesExactly) {
  manager.TrackPlayer(&racer, true);
  const Vec3 target = eye.Position();
  eye.SetPosition(target + Vec3(0, 0, -10));  // 10 units away: 2.5 s at 4 a second
  manager.TrackPlayer(&racer, false);         // before the first frame: no frame time, no move yet
  EXPECT_NEAR(10, Math::Distance(eye.Position(), target), 1e-4f);

  Frames(19);  // 2.375 s
  EXPECT_NEAR(0.5f, Math::Distance(eye.Position(), target), 1e-4f) << "not there before 2.5 s";
  ExpectVec(Math::Normalized(boat.Position() - eye.Position()), eye.Forward());
  Frames(1);  // 2.5 s
  EXPECT_NEAR(0, Math::Distance(eye.Position(), target), 1e-4f);
  Frames(1);
  EXPECT_EQ(target, eye.Position()) << "arrived exactly, and stays";

  // Tracking nobody, the camera stands where it is even with the racer gone elsewhere.
  boat.SetPosition(Vec3(50, 0, 50));
  manager.TrackPlayer(nullptr, false);
  const Quat turn = eye.Rotation();
  Frames(8);
  EXPECT_EQ(target, eye.Position());
  EXPECT_EQ(turn, eye.Rotation()) << "no look position: no turn either";
}

TEST_F(ChaseCamera, TheViewNarrowsThroughAJumpAndKeepsItsLastValueUntracked) {
  struct Case {
    float progress;
    float fov;
  };
  // sin(pi x progress): 0 on the water, 1 at the top. Past the landing the sine goes below 0 and
  // the lerp's clamp keeps the view at x rather than widening it.
  const Case cases[] = {{0, 60},   {0.5f, 40}, {1, 60}, {1.0f / 6.0f, 50}, {0.25f, 60 - 20 * std::sqrt(0.5f)},
                        {1.5f, 60}};
  manager.TrackPlayer(&racer, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    racer.Progress = c.progress;
    Frames(1);
    if (c.progress == 0 || c.progress == 0.5f || c.progress >= 1) {
      EXPECT_EQ(c.fov, camera.FieldOfView) << "exactly";
    } else {
      EXPECT_NEAR(c.fov, camera.FieldOfView, 1e-4f);
    }
  }

  racer.Progress = 0.5f;
  Frames(1);
  manager.TrackPlayer(nullptr, false);
  racer.Progress = 0;
  Frames(3);
  EXPECT_EQ(40, camera.FieldOfView) << "untracked, the view stays as it was";
}

TEST_F(ChaseCamera, UntrackedItTurnsTowardsTheLookPositionAtRotateSpeedAndStops) {
  struct Case {
    float rotateSpeed;  // full turns a second
    Vec3 point;
    float angle;  // degrees from the starting turn (looking down +z) to facing the point
  };
  const Case cases[] = {
      {0.5f, {10, 0, -10}, 135},  // 180 degrees a second: 22.5 a frame, six frames
      {1, {10, 0, -10}, 135},     // 45 a frame, three frames
      {0.25f, {-10, 0, 0}, 90},   // 11.25 a frame, eight frames
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotateSpeed);
    eye.SetPositionAndRotation(Vec3(0, 0, 0), kIdentity);
    manager.TrackPlayer(nullptr, false);
    manager.LookAt(c.point, c.rotateSpeed);
    const Quat start = eye.Rotation();
    const float perFrame = c.rotateSpeed * 360 * kFrame;
    const int frames = static_cast<int>(std::lround(c.angle / perFrame));
    for (int i = 1; i < frames; ++i) {
      Frames(1);
      EXPECT_NEAR(perFrame * static_cast<float>(i), Math::Angle(start, eye.Rotation()), 1e-2f) << "frame " << i;
    }
    Frames(1);
    ExpectVec(Math::Normalized(c.point), eye.Forward());
    const Quat facing = eye.Rotation();
    Frames(4);
    EXPECT_EQ(facing, eye.Rotation()) << "facing it, it stops";
    EXPECT_EQ(Vec3(0, 0, 0), eye.Position()) << "turning only: it never moves";
  }
}

TEST_F(ChaseCamera, ALookPositionOfZeroIsNoTarget) {
  // The origin is a real point here, off to the side: still no target.
  eye.SetPositionAndRotation(Vec3(10, 0, 0), kIdentity);
  manager.TrackPlayer(nullptr, false);
  manager.LookAt(Vec3(0, 0, 0), 1);
  Frames(4);
  EXPECT_EQ(kIdentity, eye.Rotation());

  manager.LookAt(Vec3(0, 0, 10), 2);
  manager.StopLooking();
  EXPECT_EQ(1, manager.RotateSpeed);
  EXPECT_EQ(Vec3(0, 0, 0), manager.LookPosition);
  Frames(4);
  EXPECT_EQ(kIdentity, eye.Rotation()) << "stopped looking: no turn";
}

TEST_F(ChaseCamera, WhileTrackingTheRacerWinsOverTheLookPosition) {
  manager.LookAt(Vec3(-30, 0, -30), 1);
  manager.TrackPlayer(&racer, true);
  Frames(2);
  ExpectVec(Math::Normalized(boat.Position() - eye.Position()), eye.Forward());
}

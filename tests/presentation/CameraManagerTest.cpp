// The chase camera: where it stands behind a racer, how fast it gets there, how its view narrows
// through a jump, and how it turns towards a look position once no racer is tracked.

#include <gtest/gtest.h>

#include <cmath>

#include "physics/PhysicsWorld.h"
#include "physics/PrimitiveColliders.h"
#include "players/Player.h"
#include "presentation/CameraManager.h"
#include "render/Camera.h"
#include "scene/Layers.h"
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
  EXPECT_EQ(0.6f, manager.PivotHeight);
  EXPECT_EQ(0.4f, manager.WallMargin);
  EXPECT_EQ(6, manager.ReturnSpeed);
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

namespace {

// A racer at the origin heading down +z: the camera wants to be at (1, 1, -1) x 8 / sqrt(3). A wall
// is a slab across x at the given place, on the given layer.
struct WalledCamera : ChaseCamera {
  Node& wallNode = world.CreateNode("Wall");
  BoxCollider& wall = wallNode.AddComponent<BoxCollider>();

  void Wall(float x, int layer) {
    wallNode.SetLayer(layer);
    wallNode.SetPosition(Vec3(x, 0, 0));
    wall.Size = Vec3(0.5f, 40, 40);
    wall.MarkChanged();
  }
  Vec3 Pivot() const { return boat.Position() + Vec3(0, manager.PivotHeight, 0); }
  // Whether the camera sees the pivot past every wall and ramp.
  bool InSight() {
    const Vec3 way = eye.Position() - Pivot();
    RaycastHit hit;
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    return !physics.Raycast(Pivot(), way, Math::Magnitude(way), Layers::Default, hit) &&
           !physics.Raycast(Pivot(), way, Math::Magnitude(way), Layers::Prop, hit);
  }
  bool InsideWall() const {
    const Bounds b = wall.WorldBounds();
    const Vec3 p = eye.Position();
    return p.x >= b.Min().x && p.x <= b.Max().x && p.y >= b.Min().y && p.y <= b.Max().y && p.z >= b.Min().z &&
           p.z <= b.Max().z;
  }
};

}  // namespace

TEST_F(WalledCamera, AWallOrRampInTheWayBringsTheCameraInFrontOfItOnTheLineToTheRacer) {
  const Vec3 free = ChasePlace({1, 0, 0}, {0, 0, 1});
  struct Case {
    const char* what;
    float wallX;
    int layer;
    bool inTheWay;
  } cases[] = {
      {"a flume wall half way", 2.5f, Layers::Default, true},
      {"a flume wall just short of the camera", 4.2f, Layers::Default, true},
      {"a wall close behind the racer", 0.6f, Layers::Default, true},
      {"a ramp", 3.0f, Layers::Prop, true},
      {"a wall beyond the camera", 6.0f, Layers::Default, false},
      {"another racer", 2.5f, Layers::Player, false},
      {"the water", 2.5f, Layers::Water, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Wall(c.wallX, c.layer);
    manager.TrackPlayer(&racer, true);
    EXPECT_FALSE(InsideWall());
    if (!c.inTheWay) {
      ExpectVec(free, eye.Position(), 1e-4f);
      continue;
    }
    EXPECT_TRUE(InSight());
    // On the line from the pivot to the chase place, WallMargin in front of the wall's near face.
    const Vec3 along = Math::Normalized(free - Pivot());
    const float toFace = (c.wallX - 0.25f) / along.x;
    ExpectVec(Pivot() + along * std::max(toFace - manager.WallMargin, 0.0f), eye.Position(), 1e-3f);
    ExpectVec(Math::Normalized(boat.Position() - eye.Position()), eye.Forward(), 1e-4f);  // still looking at it
  }
}

TEST_F(WalledCamera, ItComesInAtOnceAndGoesBackOutAtReturnSpeedOnceTheWayIsClear) {
  const Vec3 free = ChasePlace({1, 0, 0}, {0, 0, 1});
  manager.TrackPlayer(&racer, true);
  ExpectVec(free, eye.Position(), 1e-4f);
  const float full = Math::Distance(free, Pivot());

  Wall(2.5f, Layers::Default);  // a wall comes between: the very next frame is in front of it
  Frames(1);
  EXPECT_TRUE(InSight());
  EXPECT_FALSE(InsideWall());
  const float in = Math::Distance(eye.Position(), Pivot());
  EXPECT_LT(in, full - 3);

  // The wall goes: the camera eases back out at ReturnSpeed (0.75 a frame of 1/8 s) and stops at the
  // chase place.
  wallNode.SetActive(false);
  float last = in;
  int frames = 0;
  while (Math::Distance(eye.Position(), free) > 1e-4f && frames < 100) {
    Frames(1);
    ++frames;
    const float now = Math::Distance(eye.Position(), Pivot());
    EXPECT_NEAR(std::min(last + manager.ReturnSpeed * kFrame, full), now, 1e-3f) << frames;
    last = now;
  }
  EXPECT_EQ(static_cast<int>(std::ceil((full - in) / (manager.ReturnSpeed * kFrame))), frames);
  Frames(3);
  ExpectVec(free, eye.Position(), 1e-4f);

  // A wall flicking in and out every frame keeps the camera in front of it, never jumping back out.
  for (int i = 0; i < 8; ++i) {
    wallNode.SetActive(i % 2 == 0);
    Frames(1);
    EXPECT_TRUE(InSight()) << i;
    if (i > 0) {
      EXPECT_LT(Math::Distance(eye.Position(), Pivot()), in + manager.ReturnSpeed * kFrame + 1e-3f) << i;
    }
  }
}

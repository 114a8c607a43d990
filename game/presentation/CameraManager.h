#pragma once
// The chase camera, on the main camera's node. While it tracks a racer it follows it from behind,
// above and to the right at a fixed distance, looking at it, and narrows its field of view through
// a jump. It never stands inside or behind the flume's walls or a ramp: a ray from the racer (at
// PivotHeight) to where the camera wants to be finds the first wall or ramp on the way (layers
// "Default" and "Prop"), and the camera comes in to WallMargin in front of it at once; once the way
// is clear again it goes back out at ReturnSpeed, so a wall flicking in and out of the way does not
// shake it. Tracking no racer (a level complete) it stands still and turns towards a look position,
// the finish's focal point.

#include "core/Math.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Camera;
class Player;

class CameraManager : public Component {
  QW_COMPONENT(CameraManager)

 public:
  Vec3 LookPosition{0, 0, 0};  // turned towards while no racer is tracked; zero means none
  float RotateSpeed = 1;       // full turns a second towards LookPosition
  Vec2 FOVRange{60, 40};       // vertical field of view: x on the water, y at the top of a jump
  float TrackingDist = 8;
  float TrackingMoveSpeed = 4;  // most the camera moves in a second
  float PivotHeight = 0.6f;     // the point above the racer the camera keeps in sight
  float WallMargin = 0.4f;      // how far in front of a wall or ramp in the way the camera stays
  float ReturnSpeed = 6;        // how fast it goes back out once the way is clear, units a second

  void VisitFields(FieldVisitor& v) override {
    v("LookPosition", LookPosition);
    v("RotateSpeed", RotateSpeed);
    v("FOVRange", FOVRange);
    v("TrackingDist", TrackingDist);
    v("TrackingMoveSpeed", TrackingMoveSpeed);
    v("PivotHeight", PivotHeight);
    v("WallMargin", WallMargin);
    v("ReturnSpeed", ReturnSpeed);
  }

  Player* TrackedPlayer() const { return m_trackedPlayer.Get(); }
  // Where the chase puts the camera with nothing in the way (the camera stands there or nearer the
  // racer).
  const Vec3& ChasePosition() const { return m_chase; }
  // Starts (or, with nullptr, stops) chasing a racer; with noTransition the camera jumps to its
  // chase place at once.
  void TrackPlayer(Player* player, bool noTransition);
  void LookAt(const Vec3& pos, float rotateSpeed);
  void StopLooking();
  // One tracking step; runs after every frame step without a transition.
  void UpdateTracking(bool noTransition);

  void LateUpdate() override;

 private:
  Camera* OwnCamera() const;
  // The distance from the pivot the camera may stand at towards wanted: the whole way when nothing
  // is in it, else WallMargin short of the nearest wall or ramp hit (never below 0).
  float ClearDistance(const Vec3& pivot, const Vec3& wanted) const;

  Ref<Player> m_trackedPlayer;
  Vec3 m_chase{0.0f};   // where the chase would put the camera with nothing in the way
  Vec3 m_shown{0.0f};   // where it was put last (something else moving it restarts the chase there)
  float m_pull = 0.0f;  // how far in from the chase place, towards the racer, it stands for a wall
};

}  // namespace qw

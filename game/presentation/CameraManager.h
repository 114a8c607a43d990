#pragma once
// The chase camera, on the main camera's node. While it tracks a racer it follows it from behind,
// above and to the right at a fixed distance, looking at it, and narrows its field of view through
// a jump. Tracking no racer (a level complete) it stands still and turns towards a look position,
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

  void VisitFields(FieldVisitor& v) override {
    v("LookPosition", LookPosition);
    v("RotateSpeed", RotateSpeed);
    v("FOVRange", FOVRange);
    v("TrackingDist", TrackingDist);
    v("TrackingMoveSpeed", TrackingMoveSpeed);
  }

  Player* TrackedPlayer() const { return m_trackedPlayer.Get(); }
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

  Ref<Player> m_trackedPlayer;
};

}  // namespace qw

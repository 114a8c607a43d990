// Riding the water and ramps: the racer's part that settles the boat on whatever lies under its bow
// and stern, and launches the jumps when the stern leaves a ramp.

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "flow/Game.h"
#include "level/CheatRampProp.h"
#include "level/JumpRampProp.h"
#include "level/Level.h"
#include "level/LevelJumpRampProp.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "players/Player.h"
#include "presentation/Extensions.h"
#include "scene/Layers.h"
#include "scene/World.h"

namespace qw {

namespace {

constexpr float kRayLift = 1;    // rays start this far above the measuring point
// Together with the lift this covers one unit above to one unit below the measuring point.
constexpr float kRayLength = 2;  // and reach this far down

// The collider may sit on a child of the ramp's node. A prop that is no ramp gives nullptr.
RampProp* RampOf(const RaycastHit& hit) {
  return hit.collider ? Extensions::GetComponentInParents<RampProp>(&hit.collider->GetNode()) : nullptr;
}

}  // namespace

bool Player::IsOnRamp() const { return m_activeRamp.Get() != nullptr; }
RampProp* Player::ActiveRamp() const { return m_activeRamp.Get(); }

// Finds the surface under bow and stern by downward rays, props before water, then sets pitch and
// height from the two points. Runs after SetTrackPosition, whose yaw and roll it keeps. Without a
// boat that has both lift nodes it changes nothing.
void Player::UpdateRampPositioning() {
  if (IsJumping() || m_height > 0) {
    // Dropped without the exit calls, so a racer in the air launches no further jump from a ramp
    // it had under it.
    m_frontRamp = nullptr;
    m_rearRamp = nullptr;
    return;
  }
  const qw::Boat* boat = m_boat.Get();
  const Node* frontLift = boat ? boat->FrontLift() : nullptr;
  const Node* backLift = boat ? boat->BackLift() : nullptr;
  if (!frontLift || !backLift) return;
  PhysicsWorld& physics = PhysicsWorld::Of(GetWorld());
  const Vec3 F = frontLift->Position();
  const Vec3 B = backLift->Position();
  RaycastHit hit;

  Vec3 f = F;
  const bool bowOnRamp = physics.Raycast(F + Vec3(0, kRayLift, 0), Dir::Down, kRayLength, Layers::Prop, hit);
  if (bowOnRamp) {
    RampProp* previous = m_frontRamp.Get();
    m_frontRamp = RampOf(hit);
    // Reported only on coming from no ramp; passing straight from one ramp to another makes no
    // call.
    if (!previous && m_frontRamp) OnBoatFrontEnterRamp(*m_frontRamp);
    f = Vec3(F.x, hit.point.y, F.z);
  } else {
    if (RampProp* previous = m_frontRamp.Get()) {
      m_frontRamp = nullptr;
      OnBoatFrontExitRamp(*previous);
    }
    // If the water is missed too, the bow's own position stands.
    if (physics.Raycast(F + Vec3(0, kRayLift, 0), Dir::Down, kRayLength, Layers::Water, hit))
      f = Vec3(F.x, hit.point.y, F.z);
  }

  Vec3 r = B;
  if (physics.Raycast(B + Vec3(0, kRayLift, 0), Dir::Down, kRayLength, Layers::Prop, hit)) {
    // Remembered while both ends are on a prop, for the frames when the bow is already past the
    // ramp's end.
    if (bowOnRamp) m_lastFrontOffset = f - B;
    RampProp* previous = m_rearRamp.Get();
    m_rearRamp = RampOf(hit);
    if (!previous && m_rearRamp) OnBoatRearEnterRamp(*m_rearRamp);
    r = Vec3(B.x, hit.point.y, B.z);
  } else {
    if (RampProp* previous = m_rearRamp.Get()) {
      // Cleared before the call, so the exit is reported once.
      m_rearRamp = nullptr;
      OnBoatRearExitRamp(*previous);
      return;  // the pitch and height of the last frame stay; the exit may have launched a jump
    }
    if (physics.Raycast(B + Vec3(0, kRayLift, 0), Dir::Down, kRayLength, Layers::Water, hit))
      r = Vec3(B.x, hit.point.y, B.z);
  }

  m_activeRamp = m_frontRamp ? m_frontRamp : m_rearRamp;
  // The bow hangs over the edge here. Using the remembered offset keeps the boat at its ramp angle
  // instead of dipping the bow to the water.
  if (m_activeRamp && !m_frontRamp) f = r + m_lastFrontOffset;
  // Negative is bow up. With r at (10, 1, 0) and f at (12, 1.5, 0) this is atan2(-0.5, 2.06),
  // about -13.6 degrees, and the height below becomes the midpoint, 1.25.
  m_rampAngle = std::atan2(r.y - f.y, Math::Magnitude(f - r)) * 57.29578f;
  Node& node = GetNode();
  const Vec3 e = Math::EulerAngles(node.LocalRotation());
  node.SetLocalRotation(Math::Euler(m_rampAngle, e.y, e.z));
  Vec3 pos = node.Position();
  pos.y = r.y + (f.y - r.y) * 0.5f;
  node.SetPosition(pos);
}

void Player::OnBoatFrontEnterRamp(RampProp& ramp) {
  Log::Info(GetNode().Name(), " OnBoatFrontEnterRamp ", ramp.GetNode().Name());
}

void Player::OnBoatFrontExitRamp(RampProp& ramp) {
  Log::Info(GetNode().Name(), " OnBoatFrontExitRamp ", ramp.GetNode().Name());
}

void Player::OnBoatRearEnterRamp(RampProp& ramp) {
  Log::Info(GetNode().Name(), " OnBoatRearEnterRamp ", ramp.GetNode().Name());
}

void Player::OnBoatRearExitRamp(RampProp& ramp) {
  Log::Info(GetNode().Name(), " OnBoatRearExitRamp ", ramp.GetNode().Name());
  if (dynamic_cast<JumpRampProp*>(&ramp)) {
    // Boost goes first, so any change it makes to Velocity counts in SpeedNormal below.
    Boost(BoostType::Ramp, ramp.BoostScale());
    const Vec2 range = ramp.SpeedBoostRange;
    const float raised = std::clamp(Math::InverseLerp(range.x, range.y, ramp.BoostScale()), 0.0f, 1.0f);
    // With a boost range of 1 to 3, a boost of 2 gives 0.5; at 80% of top speed the scale is 0.4.
    // At rest, or with the boost at the range's lower end, it is 0 and the racer keeps its action.
    const float scale = SpeedNormal() * raised;
    if (scale > 0) {
      const FlipJumpPlayerActionInitialiser jump(ramp.BaseLaunchAngle, ramp.JumpHeight, ramp.JumpTime, scale,
                                                 JumpBounces, FlipTime());
      // The record is a local, so Begin has to take what it needs from it before returning.
      ChangeAction(PlayerActionType::FlipJump, &jump);
    }
    return;
  }
  const qw::Level* next = m_game ? m_game->NextLevel() : nullptr;
  // Without a next level the flight lands where the racer is now.
  const Vec3 land = next ? next->StartLinePos() : GetNode().Position();
  if (dynamic_cast<LevelJumpRampProp*>(&ramp)) {
    const LevelJumpPlayerActionInitialiser jump(land, ramp.BaseLaunchAngle, JumpHeight, JumpTime, JumpBounces);
    ChangeAction(PlayerActionType::LevelJump, &jump);
  } else if (dynamic_cast<CheatRampProp*>(&ramp)) {
    const CheatJumpPlayerActionInitialiser jump(land, ramp.BaseLaunchAngle, JumpHeight, JumpTime, JumpBounces);
    ChangeAction(PlayerActionType::CheatJump, &jump);
  }
}

}  // namespace qw

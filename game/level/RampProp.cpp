/*
 * Drives a ramp's height through a four-phase loop and turns that height into a boost and a launch
 * angle. Setup places the ramp and picks the first phase; Update then feeds frame time to
 * StepCycle, which scales the model and calls ChangeState when a phase runs out. The model's
 * vertical scale is the one record of height, so HeightFraction reads it back and BoostScale and
 * LaunchAngle follow from it.
 */
#include "level/RampProp.h"

#include <algorithm>
#include <utility>

#include "core/Log.h"
#include "core/Time.h"
#include "presentation/Extensions.h"
#include "scene/FieldBounds.h"
#include "scene/Fields.h"
#include "scene/Node.h"
#include "track/Track.h"

namespace qw {

void RampProp::VisitFields(FieldVisitor& v) {
  v("JumpTime", JumpTime);
  v("JumpHeight", JumpHeight);
  v("BaseLaunchAngle", BaseLaunchAngle);
  v("SpeedBoostRange", SpeedBoostRange);
  v("HeightScaleRange", HeightScaleRange);
  v("RiseTime", RiseTime);
  v("HoldTime", HoldTime);
  v("FallTime", FallTime);
}

void RampProp::CheckFields() const {
  const std::pair<const char*, float> times[] = {
      {"JumpTime", JumpTime}, {"RiseTime", RiseTime}, {"HoldTime", HoldTime}, {"FallTime", FallTime}};
  for (const auto& [name, value] : times) {
    // Written as a negated test so that NaN, which fails every comparison, is refused as well.
    if (!(value >= 0)) throw FieldError(name, "a time cannot be negative");
  }
}

bool RampProp::Setup(PropType type, Props* container, const PropInitialiser& initialiser) {
  // Must come first: Track() below reads the initialiser that the base stores.
  Prop::Setup(type, container, initialiser);
  const auto* ramp = dynamic_cast<const RampPropInitialiser*>(&initialiser);
  if (!ramp) return RefuseInitialiser("RampPropInitialiser");
  m_distStart = ramp->DistStart;
  m_model = Extensions::FindIncludingInactive(&GetNode(), "Model");
  if (!m_model) Log::Error(GetNode().Path(), ": a ramp needs a child \"Model\"; its height stays as it is");
  if (qw::Track* track = Track()) {
    Vec3 direction, up;
    const Vec3 position = track->GetPosWithDirAndUp(m_distStart, direction, up);
    // Down the track with world up: the ramp follows the flume's slope and never banks.
    GetNode().SetPositionAndRotation(position, Math::LookRotation(direction));
  } else {
    Log::Error(GetNode().Path(), ": a ramp set up with no track stays where it is");
  }
  ChangeState(ShouldElevate() ? State::Rising : State::HoldingUp);
  return true;
}

float RampProp::RampScale() const { return m_model ? m_model->LocalScale().y : 0.0f; }

void RampProp::SetRampScale(float scale) {
  if (!m_model) return;
  Vec3 s = m_model->LocalScale();
  s.y = scale;
  m_model->SetLocalScale(s);
}

float RampProp::HeightFraction() const {
  return Math::InverseLerp(HeightScaleRange.x, HeightScaleRange.y, RampScale());
}

float RampProp::BoostScale() const { return Math::Lerp(SpeedBoostRange.x, SpeedBoostRange.y, HeightFraction()); }

float RampProp::LaunchAngle() const { return BaseLaunchAngle * HeightFraction(); }

void RampProp::ChangeState(int s) {
  constexpr int kStates = static_cast<int>(State::Count);
  // StepCycle passes the state plus one, so HoldingDown (3) gives 4 and wraps to Rising (0). The
  // added kStates keeps a negative s in range: -1 becomes 3.
  s = ((s % kStates) + kStates) % kStates;
  m_state = static_cast<State>(s);
  switch (m_state) {
    case State::Rising:
      m_stateTime = RiseTime;
      SetRampScale(HeightScaleRange.x);
      break;
    case State::HoldingUp:
      m_stateTime = HoldTime;
      SetRampScale(HeightScaleRange.y);
      break;
    case State::Falling:
      m_stateTime = FallTime;
      SetRampScale(HeightScaleRange.y);
      break;
    case State::HoldingDown:
    default:
      m_stateTime = HoldTime;
      SetRampScale(HeightScaleRange.x);
      break;
  }
}

void RampProp::StepCycle(float dt) {
  // A ramp that does not elevate stays in the HoldingUp state that Setup gave it, its time never
  // running down.
  if (!ShouldElevate()) return;
  m_stateTime = std::max(0.0f, m_stateTime - dt);
  // A phase of no length is over at once (and never divides by zero).
  if (m_state == State::Rising) {
    // With the defaults and 0.25 s left of a 1 s rise, t is 0.75 and the scale 0.1 + 1.9 * 0.75 =
    // 1.525.
    const float t = RiseTime > 0 ? 1 - m_stateTime / RiseTime : 1.0f;
    SetRampScale(Math::Lerp(HeightScaleRange.x, HeightScaleRange.y, t));
  } else if (m_state == State::Falling) {
    // Here t is the share of time left, so it runs from 1 down to 0 and the same Lerp lowers the
    // ramp.
    const float t = FallTime > 0 ? m_stateTime / FallTime : 0.0f;
    SetRampScale(Math::Lerp(HeightScaleRange.x, HeightScaleRange.y, t));
  }
  // Time left over in this frame is not carried into the next state.
  if (m_stateTime <= 0) ChangeState(static_cast<int>(m_state) + 1);
}

void RampProp::Update() { StepCycle(GetTime().DeltaTime()); }

}  // namespace qw

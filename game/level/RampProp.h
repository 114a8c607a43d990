#pragma once
// A ramp across the flume. Its "Model" child is the ramp's body (its colliders, on the layer
// "Prop", lie below it) and the model's vertical scale is the ramp's height. An elevating ramp
// loops Rising -> HoldingUp -> Falling -> HoldingDown; the racers read its height as a speed boost
// and a launch angle when they leave it.

#include <array>
#include <string_view>

#include "core/Math.h"
#include "level/Prop.h"

namespace qw {

class RampProp : public Prop {
  QW_COMPONENT(RampProp)

 public:
  enum class State { None = -1, Rising, HoldingUp, Falling, HoldingDown, Count };

  float JumpTime = 3;              // handed to the flip jump a racer starts from a jump ramp
  float JumpHeight = 3;            // and its height
  float BaseLaunchAngle = 10;      // degrees, at full height
  Vec2 SpeedBoostRange{1, 2};      // boost scale at the lowest (x) and highest (y) ramp height
  Vec2 HeightScaleRange{0.1f, 2};  // model's vertical scale lowered (x) and raised (y)
  float RiseTime = 1;              // seconds of Rising
  float HoldTime = 2;              // seconds of each of HoldingUp and HoldingDown
  float FallTime = 1;              // seconds of Falling

  void VisitFields(FieldVisitor& v) override;
  // Times may not be negative.
  void CheckFields() const override;

  // Binds "Model", stands the ramp on the track at the initialiser's DistStart facing down the
  // track, and starts Rising (lowered) if it elevates, else HoldingUp (raised).
  bool Setup(PropType type, Props* container, const PropInitialiser& initialiser) override;

  // Whether the ramp runs its rise-and-fall cycle.
  virtual bool ShouldElevate() const { return true; }

  // The model's vertical scale; setting it changes only y. 0 with no model.
  float RampScale() const;
  void SetRampScale(float scale);
  // Where the ramp's height lies between lowered and raised, 0..1.
  float HeightFraction() const;
  // SpeedBoostRange at the ramp's height: x when lowered, y when raised.
  float BoostScale() const;
  // BaseLaunchAngle scaled by the ramp's height: 0 when lowered.
  float LaunchAngle() const;

  State CurrentState() const { return m_state; }
  float StateTimeLeft() const { return m_stateTime; }
  float DistStart() const { return m_distStart; }
  Node* Model() const { return m_model.Get(); }

  // The ramp cycle.
  void Update() override;

 protected:
  // Enters s (wrapped into the four states), with its full time and its starting height.
  void ChangeState(int s);
  void ChangeState(State s) { ChangeState(static_cast<int>(s)); }
  // One frame of the cycle, run by Update.
  void StepCycle(float dt);

  State m_state = State::None;
  Ref<Node> m_model;
  float m_stateTime = 0;
  float m_distStart = 0;
};

template <>
struct EnumTraits<RampProp::State> {
  static constexpr std::array<std::string_view, 4> Names = {"Rising", "HoldingUp", "Falling", "HoldingDown"};
};

}  // namespace qw

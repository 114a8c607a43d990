#pragma once
// The ramps the layout places on the flume: JumpRamp and HighJumpRamp run the rise-and-fall cycle,
// a StaticJumpRamp (set up on the "JumpRamp" child with Elevate false) stands raised. Leaving one
// starts a flip jump with the ramp's JumpTime and JumpHeight.

#include "level/RampProp.h"

namespace qw {

class JumpRampProp : public RampProp {
  QW_COMPONENT(JumpRampProp)

 public:
  // Takes a JumpRampPropInitialiser only.
  bool Setup(PropType type, Props* container, const PropInitialiser& initialiser) override;
  bool ShouldElevate() const override { return m_elevate; }

 private:
  bool m_elevate = true;
};

}  // namespace qw

#pragma once
// The ramp just past the finish line that throws the boats onto the next level. It is placed raised
// and never moves.

#include "level/RampProp.h"

namespace qw {

class LevelJumpRampProp : public RampProp {
  QW_COMPONENT(LevelJumpRampProp)

 public:
  // Ramp set-up, then held up at full height with the full HoldTime.
  bool Setup(PropType type, Props* container, const PropInitialiser& initialiser) override;
  // Stays as set up: no cycle.
  void Update() override {}
};

}  // namespace qw

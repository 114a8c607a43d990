/*
 * Sets the ramp up through its base class, then holds it raised at the upper end of
 * HeightScaleRange.
 */
#include "level/LevelJumpRampProp.h"

namespace qw {

bool LevelJumpRampProp::Setup(PropType type, Props* container, const PropInitialiser& initialiser) {
  if (!RampProp::Setup(type, container, initialiser)) return false;
  m_stateTime = HoldTime;
  SetRampScale(HeightScaleRange.y);
  m_state = State::HoldingUp;
  return true;
}

}  // namespace qw

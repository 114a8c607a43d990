#include "level/JumpRampProp.h"

namespace qw {

bool JumpRampProp::Setup(PropType type, Props* container, const PropInitialiser& initialiser) {
  const auto* jump = dynamic_cast<const JumpRampPropInitialiser*>(&initialiser);
  if (!jump) {
    Prop::Setup(type, container, initialiser);
    return RefuseInitialiser("JumpRampPropInitialiser");
  }
  // Read before the ramp set-up, which picks the starting state from ShouldElevate.
  m_elevate = jump->Elevate;
  return RampProp::Setup(type, container, initialiser);
}

}  // namespace qw

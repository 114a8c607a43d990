#pragma once
// A one-shot ramp: it rises, holds, lowers and, on reaching its lowered hold, gives its container
// back to the pool.

#include "level/RampProp.h"

namespace qw {

class CheatRampProp : public RampProp {
  QW_COMPONENT(CheatRampProp)

 public:
  // The ramp cycle, then Props::Free once HoldingDown is reached.
  void Update() override;
};

}  // namespace qw

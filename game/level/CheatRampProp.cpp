/*
 * After the base ramp's step, a ramp that is HoldingDown frees its container or, without one,
 * deactivates its node.
 */
#include "level/CheatRampProp.h"

#include "level/Props.h"

namespace qw {

void CheatRampProp::Update() {
  RampProp::Update();
  if (m_state != State::HoldingDown) return;
  if (Props* container = Container()) {
    container->Free();
  } else {
    GetNode().SetActive(false);
  }
}

}  // namespace qw

#pragma once
// Keeps its node turned like the main camera (a billboard).

#include "scene/Component.h"

namespace qw {

class FaceCam : public Component {
  QW_COMPONENT(FaceCam)

 public:
  void LateUpdate() override;
};

}  // namespace qw

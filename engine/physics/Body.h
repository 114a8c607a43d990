#pragma once
// Marks a node as moved by script (a racer, a duck, a coin): colliders on it or below it (up to
// the next Body) are moving colliders, which report contacts with everything else. It adds no
// simulation: its node is placed by game code as before.

#include "scene/Component.h"

namespace qw {

class Body : public Component {
  QW_COMPONENT(Body)

 public:
  void OnEnable() override;
  void OnDisable() override;

  // True from OnEnable to OnDisable: only then do colliders attach to it.
  bool IsLive() const { return m_live; }

 private:
  bool m_live = false;
};

}  // namespace qw

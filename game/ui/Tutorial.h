#pragma once
// The animated tutorial hint of the home panel: a hand icon whose scale the scene animates, and a
// spray effect that runs exactly while the hand is pressed down (scaled below 1).

#include "scene/Component.h"

namespace qw {

class Tutorial : public Component {
  QW_COMPONENT(Tutorial)

 public:
  void Awake() override;
  // After every frame step (the animator's included): the spray's rate is its emitter's
  // MaxParticles a second while the hand's local x scale is below 1, else 0.
  void LateUpdate() override;

 private:
  Ref<Node> m_hand;
  Ref<Node> m_boatSpray;
};

}  // namespace qw

#pragma once
// A post beside the flume: a column ("Anchor", one unit tall on its origin, stretched from the
// ground to 1 above the flume), a "Ring" near its top and a "Confetti" effect that the
// celebration poles at the finish throw.

#include "level/Prop.h"
#include "level/PropInitialiser.h"

namespace qw {

class PostProp : public Prop {
  QW_COMPONENT(PostProp)

 public:
  // Takes a PostPropInitialiser only. Stands the post just outside the flume, at 1.25 times the
  // lateral limit of the chosen side, on the ground, facing back up the track; stretches the
  // anchor, sets the ring 0.5 below the anchor's top and switches the confetti off.
  bool Setup(PropType type, Props* container, const PropInitialiser& initialiser) override;

  // Switches the confetti's emission on or off; switching on also restarts the effect (the node is
  // switched off and on again, which shows it).
  void ShowConfetti(bool show);

  const PostPropInitialiser& Initialiser() const { return m_postInitialiser; }
  Node* Confetti() const { return m_confetti.Get(); }

 private:
  Ref<Node> m_confetti;
  PostPropInitialiser m_postInitialiser{nullptr, 0, 0, false};
};

}  // namespace qw

#pragma once
// A boat that hit a duck: it coasts to a stop, rights itself and goes under in a second, then the
// racer dies.

#include "players/PlayerAction.h"

namespace qw {

class SinkPlayerAction : public PlayerAction {
 public:
  using PlayerAction::PlayerAction;
  void Begin(const PlayerActionInitialiser* initialiser) override;
  void Tick() override;
  float SinkNormal() const { return m_sinkNormal; }

 private:
  float m_sinkNormal = 0;
};

}  // namespace qw

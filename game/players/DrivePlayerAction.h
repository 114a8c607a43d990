#pragma once
// Driving on the water: the racer's own movement and drift, every frame.

#include "players/PlayerAction.h"

namespace qw {

class DrivePlayerAction : public PlayerAction {
 public:
  using PlayerAction::PlayerAction;
  void Begin(const PlayerActionInitialiser* initialiser) override;
  void Tick() override;
};

}  // namespace qw

#pragma once
// What a racer is doing: driving, sinking, falling or one of the jumps. Each racer owns one action
// of every kind, made with it, and starts the one asked for (Player::ChangeAction), so changing
// action during play makes nothing. The racer's frame step ticks its current action once a frame.

#include "players/PlayerActionInitialiser.h"

namespace qw {

class Player;

class PlayerAction {
 public:
  explicit PlayerAction(Player& player) : m_player(player) {}
  virtual ~PlayerAction() = default;
  PlayerAction(const PlayerAction&) = delete;
  PlayerAction& operator=(const PlayerAction&) = delete;

  // Starts the action with its record (nullptr, or one of another kind, gives its defaults); runs
  // before the action becomes the racer's, so it sees the racer as the last action left it.
  virtual void Begin(const PlayerActionInitialiser* initialiser) = 0;
  // The action is being replaced.
  virtual void Destroy() {}
  // One frame.
  virtual void Tick() = 0;

 protected:
  Player& m_player;
};

// An action in the air: the racer's jump progress, 0 at take-off to 1 at touch-down.
class JumpPlayerAction : public PlayerAction {
 public:
  using PlayerAction::PlayerAction;
  virtual float JumpProgress() const = 0;
};

}  // namespace qw

#pragma once
// The flight from the level-jump ramp at the end of a track onto the next level's start line (and
// the same flight from a cheat ramp, which lands the racer where it is asked and leaves it active).

#include "players/PlayerAction.h"

namespace qw {

class LevelJumpPlayerAction : public JumpPlayerAction {
 public:
  using JumpPlayerAction::JumpPlayerAction;
  void Begin(const PlayerActionInitialiser* initialiser) override;
  void Tick() override;
  float JumpProgress() const override;
  const LevelJumpPlayerActionInitialiser& Record() const { return m_record; }

 protected:
  // What happens at touch-down: the racer is told, then put away until its next set-up.
  virtual void Land();

  LevelJumpPlayerActionInitialiser m_record;
  Vec3 m_startPos{0, 0, 0};
  float m_jumpTime = 0;
};

class CheatJumpPlayerAction : public LevelJumpPlayerAction {
 public:
  using LevelJumpPlayerAction::LevelJumpPlayerAction;

 protected:
  void Land() override;
};

}  // namespace qw

#pragma once
// The arc of a boat that left a jump ramp. The user's boat somersaults backwards: the first flip
// starts by itself and holding the screen chains more, each completed one reported to the racer. A
// landing within 15 degrees of level bounces (JumpBounces times), anything else snaps level and
// drives on.

#include "players/PlayerAction.h"

namespace qw {

class FlipJumpPlayerAction : public JumpPlayerAction {
 public:
  using JumpPlayerAction::JumpPlayerAction;
  void Begin(const PlayerActionInitialiser* initialiser) override;
  void Tick() override;
  float JumpProgress() const override;

  int FlipCount() const { return m_flipCount; }
  int BounceCount() const { return m_jumpBounceCount; }
  const FlipJumpPlayerActionInitialiser& Record() const { return m_record; }

 private:
  FlipJumpPlayerActionInitialiser m_record;
  int m_jumpBounceCount = 0;
  int m_flipCount = 0;
  float m_launchHeight = 0;
  float m_flipTime = 0;
  float m_jumpHeight = 0;
  float m_jumpTime = 0;
  float m_jumpTimeStart = 0;
};

}  // namespace qw

/*
 * Ticks the racer's movement before its drift, so the drift works from the new speed and distance;
 * once the level is complete, letting go no longer slows the boat.
 */
#include "players/DrivePlayerAction.h"

#include "flow/Game.h"
#include "players/Player.h"

namespace qw {

void DrivePlayerAction::Begin(const PlayerActionInitialiser*) { m_player.SetHeight(0); }

void DrivePlayerAction::Tick() {
  const Game* game = m_player.Game();
  m_player.UpdateMovement(true, !game || game->Mode() != GameMode::LevelComplete);
  m_player.UpdateLateralPos();
}

}  // namespace qw

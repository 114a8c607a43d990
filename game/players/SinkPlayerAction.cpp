/*
 * Sinks a racer: Begin resets the progress and starts sound and bubbles, then each Tick coasts,
 * lowers and rights the boat until OnDeath ends it.
 */
#include "players/SinkPlayerAction.h"

#include <algorithm>

#include "core/Time.h"
#include "flow/Game.h"
#include "players/Player.h"
#include "scene/Node.h"

namespace qw {

void SinkPlayerAction::Begin(const PlayerActionInitialiser*) {
  m_sinkNormal = 0;
  if (Game* game = m_player.Game()) game->PlaySound(SoundFXType::Sink);
  m_player.ShowBubbles(true);
}

void SinkPlayerAction::Tick() {
  if (m_sinkNormal >= 1) return;
  const float dt = m_player.GetTime().DeltaTime();
  m_player.UpdateMovement(false, true);
  m_sinkNormal = std::min(1.0f, m_sinkNormal + dt);
  Node& node = m_player.GetNode();
  // FrameStep has just placed the racer, so this is its whole depth: 0.25 units at half progress.
  node.SetPosition(node.Position() - Vec3(0, 0.5f * m_sinkNormal, 0));
  m_player.SetBoatRotation(Math::RotateTowards(m_player.BoatRotation(), kIdentity, 720.0f * dt));
  if (m_sinkNormal >= 1) m_player.OnDeath(false);
}

}  // namespace qw

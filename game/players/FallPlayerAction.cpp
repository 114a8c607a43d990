/*
 * Begin turns the racer's velocity at the edge into a launch velocity, and Tick integrates it
 * until the boat meets the ground height it was given, then reports the death.
 */
#include "players/FallPlayerAction.h"

#include "core/Time.h"
#include "flow/Game.h"
#include "players/Player.h"
#include "scene/Node.h"

namespace qw {

void FallPlayerAction::Begin(const PlayerActionInitialiser* initialiser) {
  const auto* record = dynamic_cast<const FallPlayerActionInitialiser*>(initialiser);
  const Vec3 lateral = record ? record->LateralNormal : Vec3(0, 0, 0);
  m_groundHeight = record ? record->GroundHeight : 0.0f;
  // The hop alone, 4 upwards against a gravity of 10, would lift the boat 0.8 units in 0.4
  // seconds.
  m_fallVel = m_player.WorldVelocity() * 10.0f + lateral * LateralPushVel + Vec3(0, HopVel, 0);
}

void FallPlayerAction::Tick() {
  const float dt = m_player.GetTime().DeltaTime();
  Node& node = m_player.GetNode();
  const Vec3 p = node.Position();
  m_fallVel.x = Math::MoveTowards(m_fallVel.x, 0.0f, 0.1f * dt);
  m_fallVel.y -= Gravity * dt;
  m_fallVel.z = Math::MoveTowards(m_fallVel.z, 0.0f, 0.1f * dt);
  Vec3 n = p + m_fallVel * dt;
  if (n.y < m_groundHeight) n.y = m_groundHeight;
  node.SetPosition(n);
  // Tests for the crossing, not for being on the ground: the next tick starts at ground height, so
  // the sound and the death are not repeated.
  if (p.y > m_groundHeight && n.y <= m_groundHeight) {
    m_fallVel = Vec3(0, 0, 0);
    if (Game* game = m_player.Game()) game->PlaySound(SoundFXType::Smash);
    m_player.OnDeath(true);
  }
}

}  // namespace qw

/*
 * Begin fixes the start point, and Tick moves the node from there to LandPos by elapsed time
 * alone, without the racer's UpdateMovement. When the time is up, Land decides what becomes of the
 * racer.
 */
#include "players/LevelJumpPlayerAction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Time.h"
#include "players/Player.h"
#include "scene/Node.h"

namespace qw {

void LevelJumpPlayerAction::Begin(const PlayerActionInitialiser* initialiser) {
  const auto* record = dynamic_cast<const LevelJumpPlayerActionInitialiser*>(initialiser);
  m_record = record ? *record : LevelJumpPlayerActionInitialiser();
  m_startPos = m_player.GetNode().Position();
  m_jumpTime = m_record.JumpTime;
}

float LevelJumpPlayerAction::JumpProgress() const {
  // With no JumpTime the progress is 1 at once, so the first tick lands the racer.
  return m_record.JumpTime > 0 ? 1.0f - m_jumpTime / m_record.JumpTime : 1.0f;
}

void LevelJumpPlayerAction::Tick() {
  m_jumpTime = std::max(0.0f, m_jumpTime - m_player.GetTime().DeltaTime());
  const float a = JumpProgress();
  const float b = std::sin(a * std::numbers::pi_v<float>);
  const Vec3 p = Math::Lerp(m_startPos, m_record.LandPos, a);
  const float apex = m_startPos.y + m_record.JumpHeight;
  // Two sine halves meet at the apex, which lets start and landing differ in height. From 2 with a
  // JumpHeight of 4 down to 0, the height is about 4.83 at a quarter, 6 half-way and 4.24 at three
  // quarters.
  const float y = a < 0.5f ? Math::Lerp(m_startPos.y, apex, b) : Math::Lerp(apex, m_record.LandPos.y, 1.0f - b);
  m_player.GetNode().SetPosition(Vec3(p.x, y, p.z));
  m_player.SetBoatRotation(Math::AngleAxis(Math::Lerp(-m_record.LaunchAngle, 0.0f, a), Dir::Right));
  if (m_jumpTime <= 0) Land();
}

void LevelJumpPlayerAction::Land() {
  m_player.OnLevelJumpComplete();
  m_player.GetNode().SetActive(false);
}

void CheatJumpPlayerAction::Land() { m_player.OnLevelJumpComplete(); }

}  // namespace qw

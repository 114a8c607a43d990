/*
 * Begin copies the jump's numbers and Tick flies the arc, with the forward motion still coming
 * from the racer's UpdateMovement. Height, somersault and pitch are computed separately each tick
 * from the same countdown, m_jumpTime. When it runs out, the boat's angle decides between a small
 * bounce, which restarts the countdown, and a return to the Drive action.
 */
#include "players/FlipJumpPlayerAction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Time.h"
#include "input/Input.h"
#include "players/Player.h"
#include "scene/Node.h"
#include "scene/World.h"

namespace qw {

void FlipJumpPlayerAction::Begin(const PlayerActionInitialiser* initialiser) {
  const auto* record = dynamic_cast<const FlipJumpPlayerActionInitialiser*>(initialiser);
  m_record = record ? *record : FlipJumpPlayerActionInitialiser();
  m_jumpBounceCount = 0;
  m_flipCount = 0;
  m_launchHeight = m_player.GetNode().Position().y;
  m_flipTime = 0;
  m_jumpHeight = m_record.JumpHeight * m_record.JumpScale;
  m_jumpTime = m_record.JumpTime * m_record.JumpScale;
  m_jumpTimeStart = m_jumpTime;
  m_player.ShowTrail(false);
}

// Runs from 0 at take-off to 1 at landing; a jump without duration counts as finished, which also
// avoids dividing by zero.
float FlipJumpPlayerAction::JumpProgress() const {
  return m_jumpTimeStart > 0 ? 1.0f - m_jumpTime / m_jumpTimeStart : 1.0f;
}

void FlipJumpPlayerAction::Tick() {
  constexpr float kPi = std::numbers::pi_v<float>;
  const float dt = m_player.GetTime().DeltaTime();
  // During the first arc holding the screen means flipping, so it does not accelerate until the
  // boat has bounced. The boat loses no speed in the air.
  m_player.UpdateMovement(m_jumpBounceCount > 0, false);

  const bool held = Input::Of(m_player.GetWorld()).IsScreenHeld();
  if (m_record.FlipTime > 0 && m_jumpBounceCount == 0 && m_flipTime <= 0 && (held || m_flipCount == 0))
    m_flipTime = m_record.FlipTime;

  m_jumpTime = std::max(0.0f, m_jumpTime - dt);
  const float a = JumpProgress();
  const float b = std::sin(a * kPi);

  Node& node = m_player.GetNode();
  const float track = m_player.TrackPos().y;
  // Fades out the gap between launch height and track height. From 5 over a track at 3, a quarter
  // of the way gives a base of 3 + 2 * 0.75 = 4.5, with the sine arc on top. Bounces start from
  // the track and need no fade.
  const float w = m_jumpBounceCount == 0 ? 1.0f - a : 0.0f;
  Vec3 pos = node.Position();
  pos.y = track + (m_launchHeight - track) * w + b * m_jumpHeight;
  node.SetPosition(pos);

  float g = 0;
  if (m_flipTime > 0) {
    // The quarter sine turns fast at first and eases out: half-way through FlipTime about 255 of
    // the 360 degrees are done.
    g = -(m_record.LaunchAngle + 360.0f * std::sin((1.0f - m_flipTime / m_record.FlipTime) * kPi * 0.5f));
    m_flipTime = std::max(0.0f, m_flipTime - dt);
    if (m_flipTime <= 0) {
      ++m_flipCount;
      m_player.OnFlipped(m_flipCount);
    }
  }

  const Vec3 e = Math::EulerAngles(node.LocalRotation());
  node.SetLocalRotation(Math::Lerp(node.LocalRotation(), Math::Euler(0, e.y, e.z), 2 * a + float(m_jumpBounceCount)));
  m_player.SetBoatRotation(Math::AngleAxis(g, Dir::Right));

  if (m_jumpTime > 0) return;
  // DeltaAngle wraps, so a nearly completed turn counts as level, as does a boat that is not
  // flipping, where g is 0.
  const bool goodLanding = std::abs(Math::DeltaAngle(0, g)) <= 15.0f;
  if (goodLanding) {
    ++m_jumpBounceCount;
    // With JumpBounces at 1 the first landing bounces and the second, with the count at 2, falls
    // through to Drive. A bounce has 7.5 % of the jump's time and height.
    if (m_record.JumpBounces >= static_cast<float>(m_jumpBounceCount)) {
      m_jumpTime = m_jumpTimeStart = m_record.JumpTime * m_record.JumpScale * 0.075f;
      m_jumpHeight = m_record.JumpHeight * m_record.JumpScale * 0.075f;
      return;
    }
  }
  m_player.SetBoatRotation(kIdentity);
  m_player.ChangeAction(PlayerActionType::Drive);
}

}  // namespace qw

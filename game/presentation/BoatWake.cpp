#include "presentation/BoatWake.h"

#include <algorithm>

#include "core/Time.h"
#include "level/Level.h"
#include "players/Player.h"
#include "scene/Node.h"
#include "track/Track.h"

namespace qw {

void BoatWake::VisitFields(FieldVisitor& v) {
  v("Interval", Interval);
  v("Width", Width);
  v("Behind", Behind);
  v("Overlap", Overlap);
  v("MinLength", MinLength);
  v("MaxLength", MaxLength);
  v("MinSpeed", MinSpeed);
  v("Height", Height);
}

void BoatWake::Awake() { m_player = GetComponent<Player>(); }

bool BoatWake::IsMakingWake() const {
  const Player* player = m_player.Get();
  if (!player || player->Action() != PlayerActionType::Drive) return false;
  if (player->IsJumping() || player->IsOnRamp() || player->IsFalling()) return false;
  // Bouncing after a landing: back on the water when it is down again.
  return player->Height() < 0.05f && player->Velocity >= MinSpeed;
}

void BoatWake::Update() {
  if (!IsMakingWake()) {
    m_timer = 0;
    return;
  }
  m_timer += GetTime().DeltaTime();
  if (m_timer < Interval) return;
  // One wake per step at most; a long frame does not pile several onto the same water.
  const float travelled = m_player->Velocity * m_timer;
  m_timer = 0;
  const qw::Level* level = m_player->Level();
  Track* track = level ? level->Track() : nullptr;
  if (!track) return;
  // Centred on the stern and a little longer than the stretch crossed, so each wake overlaps the
  // last one's soft end and the foam runs on unbroken; its front half is hidden under the hull.
  const float length = std::clamp(travelled * Overlap, MinLength, MaxLength);
  const float start = m_player->TravelDist - Behind - length * 0.5f;
  if (start < 0) return;
  const float lateral = m_player->LateralPos() * track->TrackData.WaterWidth * 0.5f;
  track->CreateDecalReusingOldest(TrackDecalType::Wake, start, lateral, Width, Height, length);
}

}  // namespace qw

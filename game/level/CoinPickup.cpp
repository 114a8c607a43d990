#include "level/CoinPickup.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/Time.h"
#include "physics/Collider.h"
#include "presentation/Extensions.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "track/Track.h"

namespace qw {

float CoinPickup::BobOffset(float lifeTime) { return std::sin(2.0f * Math::kPi * lifeTime) * 0.05f; }

void CoinPickup::Setup(PickupType type, Pickups* container, const PickupInitialiser& initialiser) {
  Pickup::Setup(type, container, initialiser);
  if (const auto* coin = dynamic_cast<const CoinPickupInitialiser*>(&initialiser)) {
    m_coin = *coin;
  } else {
    Log::Error(GetNode().Path(), ": a coin set up without coin parameters stays at the start of its track");
    m_coin = CoinPickupInitialiser(initialiser.Track.Get(), 0, 0, 0, 0, 0);
  }
  if (!m_coin.Track) Log::Error(GetNode().Path(), ": a coin set up without a track stays where it is");
  m_sprite = Extensions::FindIncludingInactive(&GetNode(), "Sprite");
  m_lifeTime = 0;
  m_startSpin = GetWorld().GetRandom().Value() * 360.0f;
  m_travelDist = m_coin.DistStart;
  m_activeDelay = m_coin.ActiveDelay * static_cast<float>(m_coin.GroupIndex);
  m_heightOffset = 0;
  // Where it will appear, so nothing of it is left where its pool last held it.
  Place();
  Show(m_activeDelay <= 0);
}

void CoinPickup::Update() {
  const float dt = GetTime().DeltaTime();
  if (m_activeDelay > 0) {
    // Waiting: neither moving nor ageing.
    m_activeDelay = std::max(0.0f, m_activeDelay - dt);
    if (m_activeDelay <= 0) Show(true);
    return;
  }
  m_heightOffset = BobOffset(m_lifeTime);
  Place();
  m_lifeTime += dt;
  m_travelDist += m_coin.ForwardSpeed * dt;
}

void CoinPickup::Place() {
  const qw::Track* track = m_coin.Track.Get();
  if (!track) return;
  Vec3 dir;
  Vec3 up;
  const Vec3 pos = track->GetPosWithDirAndUp(m_travelDist, dir, up);
  // Straight up in the world, not along the track's up: the coin floats on the surface. It keeps
  // to the centreline.
  GetNode().SetPosition(pos + Vec3(0.0f, m_heightOffset, 0.0f));
  // One turn a second; only the fraction of a second counts, so a long life keeps its precision.
  const float spin = m_startSpin + 360.0f * (m_lifeTime - std::floor(m_lifeTime));
  GetNode().SetLocalRotation(Math::LookRotation(dir) * Math::AngleAxis(spin, Dir::Up));
}

void CoinPickup::Show(bool shown) {
  if (Node* sprite = m_sprite.Get()) sprite->SetActive(shown);
  Node& node = GetNode();
  for (std::size_t i = 0; i < node.ComponentCount(); ++i)
    if (auto* collider = dynamic_cast<Collider*>(node.ComponentAt(i))) collider->SetEnabled(shown);
}

}  // namespace qw

// What a level places as it is activated: ramps and posts, ducks and coins, each from its pool.

#include <algorithm>

#include "core/Log.h"
#include "core/Random.h"
#include "level/CoinPickup.h"
#include "level/DuckEnemy.h"
#include "level/Enemies.h"
#include "level/Level.h"
#include "level/Pickup.h"
#include "level/Pickups.h"
#include "level/PostProp.h"
#include "level/PropInitialiser.h"
#include "level/Props.h"
#include "scene/World.h"
#include "track/Track.h"

namespace qw {

// A missing pool and an exhausted one are treated alike: each adds one to m_shortfall.Props and
// gives nullptr. A template without a Props component is logged and its node freed again, but it
// does not count as a shortfall.
Prop* Level::CreateProp(PropType type, const PropInitialiser& initialiser) {
  Node* node = m_props ? m_props->AllocateObject() : nullptr;
  if (!node) {
    ++m_shortfall.Props;
    return nullptr;
  }
  auto* props = node->GetComponent<Props>();
  if (!props) {
    Log::Error("Level ", m_index, ": the props template has no Props component");
    m_props->FreeObject(*node);
    return nullptr;
  }
  return props->Setup(type, initialiser, m_props.get());
}

// Takes props in a fixed order: the layout's own ramps, the side posts, then the two finish poles.
// When the pool runs out, the poles are therefore the first to be missed.
void Level::CreateProps() {
  // CreateProp only ever adds to this count, so it starts from zero at each placement.
  m_shortfall.Props = 0;
  m_celebrationPoles = {};
  qw::Track* track = m_track.Get();
  if (!track) return;
  const TrackDetails& data = track->TrackData;
  for (const TrackDetails::Prop& entry : data.Props) {
    switch (entry.Type) {
      case PropType::JumpRamp:
      case PropType::HighJumpRamp: CreateProp(entry.Type, JumpRampPropInitialiser(track, entry.DistStart, true)); break;
      case PropType::StaticJumpRamp:
        CreateProp(entry.Type, JumpRampPropInitialiser(track, entry.DistStart, false));
        break;
      case PropType::LevelJumpRamp: CreateProp(entry.Type, LevelJumpRampPropInitialiser(track, entry.DistStart)); break;
      // This break leaves only the switch, so an unhandled type is skipped and the next entry is
      // still placed.
      default: Log::Error("CreateProp did ont handle type ", EnumName(entry.Type)); break;
    }
  }

  // Side posts at the odd multiples of 1/P of the length: never at the start or the end.
  const float length = track->TrackLength;
  const int poles = data.PoleCount;
  const float ground = GroundHeight();
  // With a length of 300 and a PoleCount of 6, pairs stand at 50, 150 and 250, six posts in all. A
  // count of 0 or 1 places none, and the division is then never reached.
  for (int i = 1; i < poles; i += 2) {
    const float dist = length / static_cast<float>(poles) * static_cast<float>(i);
    CreateProp(PropType::Post, PostPropInitialiser(track, ground, dist, false));
    CreateProp(PropType::Post, PostPropInitialiser(track, ground, dist, true));
  }

  const float poleDist = length - 0.0001f;
  for (int side = 0; side < 2; ++side) {
    Prop* pole = CreateProp(PropType::Post, PostPropInitialiser(track, ground, poleDist, side == 1));
    // Slot 0 holds the right pole and slot 1 the left. CreateProp may return nullptr, which the
    // cast passes on, leaving that slot empty.
    m_celebrationPoles[static_cast<std::size_t>(side)] = dynamic_cast<PostProp*>(pole);
  }
  PostProp* right = m_celebrationPoles[0].Get();
  PostProp* left = m_celebrationPoles[1].Get();
  if (right && left) {
    // Post nodes stand at ground height, so this midpoint does too, whereas the fallback takes the
    // height of the track's end.
    m_levelEndFocalPoint = (right->GetNode().Position() + left->GetNode().Position()) * 0.5f;
  } else {
    // Without both poles the camera turns to the end of the track instead.
    Vec3 forward;
    m_levelEndFocalPoint = track->GetEndPos(forward);
  }
  ReportShortfall("Props", m_props.get(), m_shortfall.Props);
}

void Level::CreateEnemies() {
  m_shortfall.Enemies = 0;
  qw::Track* track = m_track.Get();
  if (!track || m_index < 3) return;
  const auto& entries = track->TrackData.Enemies;
  // One more entry comes into use every three levels: level 7 uses 7 / 3 = 2 entries, or fewer if
  // the layout has fewer. The early return below level 3 also keeps a negative index out of the
  // unsigned cast.
  const std::size_t used = std::min(entries.size(), static_cast<std::size_t>(m_index / 3));
  for (std::size_t e = 0; e < used; ++e) {
    const TrackDetails::Enemy& entry = entries[e];
    if (entry.Type != EnemyType::DuckEnemy) {
      Log::Error("CreateEnemies did ont handle type ", EnumName(entry.Type));
      // Ends the walk over the entries, unlike an unhandled prop type. Ducks already placed stay,
      // and the shortfall is still reported.
      break;
    }
    for (int g = 0; g < entry.Count; ++g) {
      Node* node = m_enemies ? m_enemies->AllocateObject() : nullptr;
      if (!node) {
        ++m_shortfall.Enemies;
        // Carries on instead of stopping so that each missing duck is counted: 5 wanted with 3
        // free reports 2.
        continue;
      }
      if (auto* enemies = node->GetComponent<Enemies>()) {
        enemies->Setup(EnemyType::DuckEnemy, DuckEnemyInitialiser(track, g, entry.DistStart, entry.ForwardSpeed,
                                                                  entry.LateralTime, entry.ActivateInterval));
      }
    }
  }
  ReportShortfall("Enemies", m_enemies.get(), m_shortfall.Enemies);
}

void Level::CreatePickups() {
  m_shortfall.Pickups = 0;
  qw::Track* track = m_track.Get();
  if (!track) return;
  Random& random = GetWorld().GetRandom();
  const float margin = CoinIntervalRange.y;
  float d = StartLineDist() + margin;
  // Only the start of a row is tested. With the start line at 10 and a margin of 16, the first row
  // starts at 26; four coins lie at 26, 26.25, 26.5 and 26.75, and the gap is then added to 27.
  while (d < track->TrackLength - margin) {
    const int count = DrawCoinCount(CoinCountRange, random);
    for (int i = 0; i < count; ++i) {
      Node* node = m_pickups ? m_pickups->AllocateObject() : nullptr;
      if (!node) {
        ++m_shortfall.Pickups;
        continue;
      }
      // Drawn from the world's shared random source once per coin placed, so adding or dropping a
      // draw changes the rows that follow.
      const float lateralTime = random.Range(1.0f, 2.0f);
      if (auto* pickups = node->GetComponent<Pickups>())
        pickups->Setup(PickupType::CoinPickup, CoinPickupInitialiser(track, 0, d, 0, lateralTime, 0));
      d += 0.25f;
    }
    // The floor of 1 keeps d advancing, and so ends the loop, even when a row is empty or the
    // range allows a gap of zero.
    d += std::max(1.0f, random.Range(CoinIntervalRange.x, CoinIntervalRange.y));
  }
  ReportShortfall("Pickups", m_pickups.get(), m_shortfall.Pickups);
}

void Level::OnPickupCollected(Pickup& pickup) {
  Pickups* container = pickup.Container();
  // The pool handed out the container's node, not the pickup's own child node, so the container is
  // what goes back.
  if (container && m_pickups) m_pickups->FreeObject(container->GetNode());
}

void Level::OnLevelStart() {
  for (const auto& pole : m_celebrationPoles)
    if (PostProp* post = pole.Get()) post->ShowConfetti(false);
}

void Level::OnLevelComplete() {
  for (const auto& pole : m_celebrationPoles)
    if (PostProp* post = pole.Get()) post->ShowConfetti(true);
}

// Gives nullptr for an index other than 0 or 1, and also for a pole the pool could not supply.
PostProp* Level::CelebrationPole(int i) const {
  return i == 0 || i == 1 ? m_celebrationPoles[static_cast<std::size_t>(i)].Get() : nullptr;
}

}  // namespace qw

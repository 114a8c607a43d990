/*
 * Builds one level from its settings entry, places it beyond the previous one and runs it while
 * active. Setup makes the track, scenery and three object pools and leaves the level inactive;
 * SetActive(true) then fills it with props, enemies and pickups, and Update eases the ambient
 * light and moves the water. Pools come from the world's PoolStock where it has them, are made
 * here otherwise, and leave through HandOverPools. The track queries fall back to plain values
 * when there is no track.
 */
#include "level/Level.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/Random.h"
#include "core/Text.h"
#include "flow/Game.h"
#include "flow/GameSettings.h"
#include "flow/PoolStock.h"
#include "level/Scenery.h"
#include "presentation/Extensions.h"
#include "render/RenderScene.h"
#include "scene/FieldBounds.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackDetails.h"

namespace qw {

namespace {

std::string FormatVec(const Vec3& v) {
  return "(" + Strings::FormatFloat(v.x) + ", " + Strings::FormatFloat(v.y) + ", " + Strings::FormatFloat(v.z) + ")";
}

bool Finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// NaN compares false with everything, so the range tests alone would let it through; finiteness is
// therefore checked first. Testing x against 0, y against the maximum and then x against y keeps
// both ends inside the limits. Equal ends are accepted, and the first fault found throws.
void Level::CheckFields() const {
  if (!std::isfinite(BaseHeight)) throw FieldError("BaseHeight", "must be a finite number");
  if (!Finite(CoinCountRange) || CoinCountRange.x < 0 || CoinCountRange.y > kMaxCoinsPerRow)
    throw FieldError("CoinCountRange", "each end must lie in 0.." + std::to_string(kMaxCoinsPerRow));
  if (CoinCountRange.x > CoinCountRange.y)
    throw FieldError("CoinCountRange", "x (the fewest) is more than y (the most)");
  if (!Finite(CoinIntervalRange) || CoinIntervalRange.x < 0 || CoinIntervalRange.y > kMaxCoinInterval)
    throw FieldError("CoinIntervalRange",
                     "each end must lie in 0.." + Strings::FormatFloat(kMaxCoinInterval) + " (track distance)");
  if (CoinIntervalRange.x > CoinIntervalRange.y)
    throw FieldError("CoinIntervalRange", "x (the smallest gap) is more than y (the largest)");
}

// Problems with the ground, settings entry or track are logged and set-up carries on, so the level
// may end up without a track. Stocked pools are claimed before the track is made, and those still
// lacking are created after it.
void Level::Setup(int level, Game* game, Level* prevLevel) {
  m_index = level;
  Node& node = GetNode();
  m_ground = Extensions::FindIncludingInactive(&node, "Ground");
  if (Node* ground = m_ground.Get()) {
    ground->SetActive(false);
  } else {
    Log::Error("Level ", m_index, " (", node.Name(), "): the scene template has no \"Ground\" node");
  }
  const Vec3 at = node.Position();
  node.SetPosition(Vec3(at.x, BaseHeight, at.z));
  m_game = game;
  PreparePools();

  const GameSettings& settings = GameSettings::Instance(GetWorld());
  m_levelDetails = settings.LevelFor(level);
  if (!m_levelDetails || !m_levelDetails->TrackTemplate) {
    // Start-up refuses such a settings record; a record set up from code can still get here.
    Log::Error("Level ", m_index, ": ",
               m_levelDetails ? "its level entry has no TrackTemplate" : "the level list is empty",
               "; the level has no track");
  } else {
    const Node& trackTemplate = *m_levelDetails->TrackTemplate;
    Node& trackNode = GetWorld().Instantiate(trackTemplate);
    trackNode.SetName(trackTemplate.Name());
    trackNode.SetParent(&node, true);
    m_track = trackNode.GetComponent<qw::Track>();
    if (qw::Track* track = m_track.Get()) {
      track->Setup(this);
      // The ground and scenery are made around the track now, while the ground is hidden, so
      // showing the level costs nothing; they move with the level when it is placed.
      if (Node* ground = m_ground.Get())
        if (auto* scenery = ground->GetComponentInChildren<Scenery>(true)) scenery->Build(*track);
    } else {
      Log::Error("Level ", m_index, ": the track template \"", m_levelDetails->TrackTemplate.Path(),
                 "\" has no Track component");
    }
  }
  CreateObjectPools();

  // This needs the track set up already, as the start line is read from it. With the level still
  // at the origin, a previous end at z 100, forward along +z and a start line at z 10 give z 106,
  // so the start line lands at 116, 16 past the end.
  if (prevLevel) {
    Vec3 forward;
    const Vec3 end = prevLevel->GetTrackEndPos(forward);
    const Vec3 start = StartLinePos();
    node.SetPosition(end + 16.0f * forward - start);
    Log::Info("Level placed at ", FormatVec(node.Position()));
  }
  SetActive(false);
}

namespace {

struct PoolPlan {
  std::unique_ptr<ObjectPool>& pool;
  const char* name;
  const TemplateRef& objectTemplate;
  const char* sizeField;
  int size;
};

// The level's three pools, in the order of its pool parents.
std::array<PoolPlan, 3> PoolPlans(std::unique_ptr<ObjectPool>& props, std::unique_ptr<ObjectPool>& enemies,
                                  std::unique_ptr<ObjectPool>& pickups, const GameSettings& settings) {
  return {{{props, "Props", settings.PropsTemplate, "MaxProps", settings.MaxProps},
           {enemies, "Enemies", settings.EnemiesTemplate, "MaxEnemies", settings.MaxEnemies},
           {pickups, "Pickups", settings.PickupsTemplate, "MaxPickups", settings.MaxPickups}}};
}

}  // namespace

// A pool the level already owns is reset and reused. Otherwise the stock is asked once: a pool it
// gives brings its own parent node, and if it gives none an empty parent is created, which tells
// CreateObjectPools to make the pool later.
void Level::PreparePools() {
  const GameSettings& settings = GameSettings::Instance(GetWorld());
  std::array<PoolPlan, 3> pools = PoolPlans(m_props, m_enemies, m_pickups, settings);
  for (std::size_t k = 0; k < std::size(pools); ++k) {
    PoolPlan& plan = pools[k];
    if (plan.pool) {
      plan.pool->Reset();
      continue;
    }
    if (!plan.objectTemplate) {
      Log::Error("Level ", m_index, ": the settings name no template for the pool \"", plan.name, "\"");
      continue;
    }
    if (m_poolParents[k]) continue;
    // CreateObjectPools logs a size out of range when it makes the pool.
    const int size = std::clamp(plan.size, 0, GameSettings::kMaxPoolSize);
    plan.pool = PoolStock::Of(GetWorld()).Take(plan.name, *plan.objectTemplate, size, GetNode());
    m_poolParents[k] = plan.pool ? *plan.pool->Parent() : GetWorld().CreateNode(plan.name, &GetNode());
  }
}

void Level::HandOverPools() {
  if (qw::Track* track = m_track.Get()) track->HandOverDecals();
  PoolStock& stock = PoolStock::Of(GetWorld());
  for (auto* pool : {&m_props, &m_enemies, &m_pickups})
    if (*pool) stock.Keep(GetWorld(), std::move(*pool));
  // The moves left the pool pointers null. Clearing the parents too lets a later PreparePools ask
  // the stock again, since it skips any slot that still has a parent.
  m_poolParents = {};
  m_celebrationPoles = {};
}

void Level::CreateObjectPools() {
  const GameSettings& settings = GameSettings::Instance(GetWorld());
  std::array<PoolPlan, 3> pools = PoolPlans(m_props, m_enemies, m_pickups, settings);
  for (std::size_t k = 0; k < std::size(pools); ++k) {
    PoolPlan& plan = pools[k];
    Node* parent = m_poolParents[k].Get();
    if (plan.pool || !parent || !plan.objectTemplate) continue;
    const int size = ClampToRange(settings, plan.sizeField, plan.size, 0, GameSettings::kMaxPoolSize);
    plan.pool = std::make_unique<ObjectPool>(plan.name, *plan.objectTemplate, *parent, size);
  }
}

// Acts only on a change, so a repeated SetActive(true) does not place the objects twice. Switching
// off hides the ground but leaves the pooled objects alone; Destroy resets those.
void Level::SetActive(bool active) {
  if (active == m_active) return;
  m_active = active;
  if (active) {
    CreateProps();
    CreateEnemies();
    CreatePickups();
  }
  if (Node* ground = m_ground.Get()) ground->SetActive(active);
}

// Resets the pools without giving them up: the level still owns them, so a later Setup can reuse
// them or HandOverPools can pass them on.
void Level::Destroy() {
  Log::Info("Destroying Level ", m_index);
  if (qw::Track* track = m_track.Get()) track->Destroy();
  for (auto* pool : {m_props.get(), m_enemies.get(), m_pickups.get()})
    if (pool) pool->Reset();
  m_celebrationPoles = {};
}

void Level::Update() {
  if (!m_active) return;
  const float dt = GetTime().DeltaTime();
  // A reference into the scene's settings, so the writes below change the light directly. Each
  // channel moves by at most 1 per second: from 0.2 to 0.5 takes 0.3 seconds, whatever the others
  // do.
  RGBA& ambient = RenderScene::Of(GetWorld()).Settings().AmbientLight;
  ambient.r = Math::MoveTowards(ambient.r, AmbientLight.r, dt);
  ambient.g = Math::MoveTowards(ambient.g, AmbientLight.g, dt);
  ambient.b = Math::MoveTowards(ambient.b, AmbientLight.b, dt);
  if (qw::Track* track = m_track.Get()) {
    track->AdvanceWaterOffset(0, 0.1f * dt);
    track->AdvanceWaterOffset(1, 0.05f * dt);
  }
}

void Level::OnPerfectCurve() {
  if (m_game) m_game->OnPerfectCurve();
}

void Level::OnSegmentTraversed() {
  if (m_game) m_game->PlaySound(SoundFXType::Coin);
}

qw::Track* Level::Track() const { return m_track.Get(); }

// The pointer leads into the track component, so it is valid only as long as the track is.
const TrackDetails* Level::TrackData() const {
  const qw::Track* track = m_track.Get();
  return track ? &track->TrackData : nullptr;
}

Vec3 Level::StartLinePos() const {
  const qw::Track* track = m_track.Get();
  return track ? track->StartLinePos() : GetNode().Position();
}

float Level::StartLineDist() const {
  const TrackDetails* data = TrackData();
  return data ? data->StartLineDist : 0.0f;
}

float Level::FinishLineDist() const {
  const TrackDetails* data = TrackData();
  return data ? data->EndLineDist : 0.0f;
}

float Level::TrackWidth() const {
  const TrackDetails* data = TrackData();
  return data ? data->BaseWidth : 0.0f;
}

float Level::GroundHeight() const {
  const Node* ground = m_ground.Get();
  return ground ? ground->Position().y : GetNode().Position().y;
}

int Level::AIPlayerCount() const { return m_levelDetails ? m_levelDetails->AIPlayerCount : 0; }

// The next level's Setup places itself by this result, so without a track both the position and
// forward still get usable values.
Vec3 Level::GetTrackEndPos(Vec3& forward) const {
  if (const qw::Track* track = m_track.Get()) return track->GetEndPos(forward);
  forward = Dir::Forward;
  return GetNode().Position();
}

Vec3 Level::GetTrackPosWithDirAndUp(float dist, Vec3& lookDir, Vec3& up) const {
  if (const qw::Track* track = m_track.Get()) return track->GetPosWithDirAndUp(dist, lookDir, up);
  lookDir = Dir::Forward;
  up = Dir::Up;
  return GetNode().Position();
}

Vec2 Level::GetTrackLateralLimits(float dist) const {
  const qw::Track* track = m_track.Get();
  return track ? track->GetLateralLimits(dist) : Vec2(0, 0);
}

Vec2 Level::GetTrackLateralLimits(float dist, bool& isExtended) const {
  isExtended = false;
  const qw::Track* track = m_track.Get();
  return track ? track->GetLateralLimits(dist, isExtended) : Vec2(0, 0);
}

// A range of (2, 4.7) truncates to 2 and 4 and draws 2, 3 or 4, given a cap of at least 4. If the
// top is below the bottom, the bottom is what is drawn.
int Level::DrawCoinCount(const Vec2& range, Random& random) {
  // Clamped so that a range set from code cannot overflow the conversion.
  const auto whole = [](float v) {
    return static_cast<int>(std::trunc(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, float(kMaxCoinsPerRow))));
  };
  const int fewest = whole(range.x);
  const int most = whole(range.y);
  // The engine's integer range leaves out its top value.
  return random.Range(fewest, std::max(fewest, most) + 1);
}

// Poles count in whole pairs: 3 ramps and a PoleCount of 5 give 3 + 4 + 2 = 9. A negative
// PoleCount counts as 0.
int Level::MostProps(const TrackDetails& layout) {
  int ramps = 0;
  for (const TrackDetails::Prop& entry : layout.Props) {
    const PropType t = entry.Type;
    if (t == PropType::JumpRamp || t == PropType::HighJumpRamp || t == PropType::StaticJumpRamp ||
        t == PropType::LevelJumpRamp)
      ++ramps;
  }
  return ramps + 2 * (std::max(0, layout.PoleCount) / 2) + 2;
}

// One more entry comes into use every 3 levels, so level 7 uses the first two. Counting stops at
// the first entry that is not a duck group, even if duck groups follow. The early return also
// keeps a negative level out of the unsigned conversion.
int Level::MostEnemies(const TrackDetails& layout, int level) {
  if (level < 3) return 0;
  int ducks = 0;
  const std::size_t used = std::min(layout.Enemies.size(), static_cast<std::size_t>(level / 3));
  for (std::size_t e = 0; e < used; ++e) {
    if (layout.Enemies[e].Type != EnemyType::DuckEnemy) break;
    ducks += std::max(0, layout.Enemies[e].Count);
  }
  return ducks;
}

// For a start line at 10, length 100, intervals (2, 5) and at most 4 coins a row, the span is 95 -
// 15 = 80 and the bound is 4 + floor(80 / 0.75) = 110. The gap of at least 1 keeps the divisor
// well above zero.
int Level::MostCoins(float startLineDist, float trackLength, const Vec2& intervalRange, const Vec2& countRange) {
  // Rows start at S + y while below L - y, a span D. A row of n coins moves on 0.25 n, and the gap
  // after it is at least g = max(1, x). The K coins of every row but the last therefore satisfy
  // 0.25 K + g (rows - 1) < D with K <= N (rows - 1) for N the most coins of a row, so
  // K (0.25 + g / N) < D; the last row adds at most N.
  const int most = static_cast<int>(std::trunc(std::clamp(countRange.y, 0.0f, float(kMaxCoinsPerRow))));
  const double span = double(trackLength) - intervalRange.y - (double(startLineDist) + intervalRange.y);
  if (most <= 0 || !(span > 0)) return 0;
  const double gap = std::max(1.0, double(intervalRange.x));
  return most + static_cast<int>(std::floor(span / (0.25 + gap / most)));
}

// Does nothing when nothing is missing, so the count can be passed without a check; a null pool is
// reported as 0 handed out.
void Level::ReportShortfall(const char* pool, const ObjectPool* objects, int missing) const {
  if (missing <= 0) return;
  Log::Error("Level ", m_index, ": the pool \"", pool, "\" (", objects ? objects->ActiveObjects.size() : 0,
             " handed out) ran out; ", missing, " not placed");
}

}  // namespace qw

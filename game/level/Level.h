#pragma once
// One playable stretch of flume: the track built from the level's track template, the ground, the
// ramps, posts, coins and ducks placed along the track from three pools, the ambient light the
// scene eases towards, and the two celebration poles at the finish. A component on the root of a
// level scene template. The game builds the current level and the next one, placed straight after
// the current track's end, and activates only the one being raced; activation places the content.
// Racers and curve strips reach the track through the level.

#include <array>
#include <memory>
#include <string>

#include "GameEnums.h"
#include "core/Math.h"
#include "flow/ObjectPool.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Game;
class Pickup;
class PostProp;
class Prop;
class Random;
class Track;
struct LevelDetails;
struct PropInitialiser;
class TrackDetails;

class Level : public Component {
  QW_COMPONENT(Level)

 public:
  RGBA AmbientLight{1, 1, 1, 1};  // the scene's ambient light moves towards this while the level is active
  float BaseHeight = 1;           // world height of the level's node
  Vec2 CoinIntervalRange{1, 16};  // smallest and largest gap between coin rows; y is also the free margin at both ends
  Vec2 CoinCountRange{3, 5};      // fewest and most coins of a row, both included, truncated to whole numbers

  void VisitFields(FieldVisitor& v) override {
    v("AmbientLight", AmbientLight);
    v("BaseHeight", BaseHeight);
    v("CoinIntervalRange", CoinIntervalRange);
    v("CoinCountRange", CoinCountRange);
  }
  // Most coins one row may hold, and the largest gap: the coin loop runs as a level is activated.
  static constexpr int kMaxCoinsPerRow = 64;
  static constexpr float kMaxCoinInterval = 10000;
  void CheckFields() const override;

  // Builds the level right after its scene template was instantiated and parented: hides the
  // ground, lifts the node to BaseHeight, makes the pools, builds the track of this level's entry of
  // the settings' level list and, given the previous level, moves the level to follow its end.
  void Setup(int level, Game* game, Level* prevLevel);
  // Turning the level on places its content and shows the ground; turning it off hides the ground
  // only. The same value again changes nothing.
  void SetActive(bool active);
  bool IsActive() const { return m_active; }
  // Frees the track's meshes and hands every prop, duck and coin back to its pool.
  void Destroy();
  // For a level about to be discarded: its pools (and its track's decals) go to the world's
  // PoolStock, for the next level set up to take ready made, and the level is left with none.
  void HandOverPools();

  void OnLevelStart();     // the finish confetti off
  void OnLevelComplete();  // the finish confetti on
  void OnPerfectCurve();
  void OnSegmentTraversed();
  // A collected coin: its container goes back to the pickup pool.
  void OnPickupCollected(Pickup& pickup);
  // One prop from the pool, set up; nullptr when the pool is exhausted (or missing).
  Prop* CreateProp(PropType type, const PropInitialiser& initialiser);

  int Index() const { return m_index; }
  qw::Track* Track() const;
  const TrackDetails* TrackData() const;
  const LevelDetails* Details() const { return m_levelDetails; }
  Vec3 LevelEndFocalPoint() const { return m_levelEndFocalPoint; }
  Vec3 StartLinePos() const;
  float StartLineDist() const;
  float FinishLineDist() const;
  float TrackWidth() const;
  float GroundHeight() const;
  int AIPlayerCount() const;
  Node* Ground() const { return m_ground.Get(); }
  PostProp* CelebrationPole(int i) const;

  // What the pools could not supply when the content was placed (0 each when everything fitted).
  struct Shortfall {
    int Props = 0;
    int Enemies = 0;
    int Pickups = 0;
  };
  const Shortfall& ContentShortfall() const { return m_shortfall; }

  // The pools (nullptr before Setup, or without a template in the settings).
  ObjectPool* PropPool() const { return m_props.get(); }
  ObjectPool* EnemyPool() const { return m_enemies.get(); }
  ObjectPool* PickupPool() const { return m_pickups.get(); }

  Vec3 GetTrackEndPos(Vec3& forward) const;
  Vec3 GetTrackPosWithDirAndUp(float dist, Vec3& lookDir, Vec3& up) const;
  Vec2 GetTrackLateralLimits(float dist) const;
  Vec2 GetTrackLateralLimits(float dist, bool& isExtended) const;

  // Coins of one row: a whole number in [trunc(range.x), trunc(range.y)], both ends included.
  static int DrawCoinCount(const Vec2& range, Random& random);

  // The most a layout can place at once, for sizing the pools: the ramps the level places, the side
  // posts and the two celebration poles; the ducks of level number `level`; and an upper bound on
  // the coins the coin rule can lay on a track of this length, however the random draws fall.
  static int MostProps(const TrackDetails& layout);
  static int MostEnemies(const TrackDetails& layout, int level);
  static int MostCoins(float startLineDist, float trackLength, const Vec2& intervalRange, const Vec2& countRange);

  void Update() override;

 private:
  // The pools' parents come first (so they stay the level's first children) and their copies are
  // made after the track, so the flume's colliders build on their worker threads meanwhile. Pools
  // a discarded level handed over (PoolStock) are taken as they are, in the same place.
  void PreparePools();
  void CreateObjectPools();
  void CreateProps();
  void CreateEnemies();
  void CreatePickups();
  // One error line when a pool could not supply everything the layout asked for.
  void ReportShortfall(const char* pool, const ObjectPool* objects, int missing) const;

  int m_index = 0;
  Ref<qw::Track> m_track;
  Game* m_game = nullptr;  // owns the level's node, so it outlives the level
  bool m_active = false;
  const LevelDetails* m_levelDetails = nullptr;  // an element of the settings' level list
  Ref<Node> m_ground;
  std::unique_ptr<ObjectPool> m_props;
  std::unique_ptr<ObjectPool> m_enemies;
  std::unique_ptr<ObjectPool> m_pickups;
  std::array<Ref<Node>, 3> m_poolParents;  // made by PreparePools, filled by CreateObjectPools
  std::array<Ref<PostProp>, 2> m_celebrationPoles;
  Vec3 m_levelEndFocalPoint{0, 0, 0};
  Shortfall m_shortfall;
};

}  // namespace qw

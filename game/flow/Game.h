#pragma once
// The component that runs play. It builds the current level and the one that follows it, sets up
// the user's racer and the computer racers, steps through the modes of a level (demo, countdown,
// play, level complete), orders the racers into race positions after every frame step, and turns
// the game's events (flips, coins, perfect curves, finishing positions, deaths) into coin awards,
// sounds, effects and panel updates. Main calls Initialise once and Setup for every run; racers,
// levels and effects call back in for every event.

#include <memory>
#include <vector>

#include "GameEnums.h"
#include "core/Math.h"
#include "flow/ObjectPool.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class CameraManager;
class Level;
class Main;
class Pickup;
class Player;

class Game : public Component {
  QW_COMPONENT(Game)

 public:
  Game();
  ~Game() override;

  qw::Main* Main() const { return m_main; }
  GameMode Mode() const { return m_mode; }
  int Score() const { return m_score; }
  void SetScore(int score) { m_score = score; }
  // The user's racer (made at the first Setup and kept), the level being raced and the one after it.
  qw::Player* Player() const;
  qw::Level* Level() const;
  qw::Level* NextLevel() const;
  // The level number the current run plays (an index into the settings' level list, wrapping).
  int LevelNumber() const { return m_levelNumber; }
  // True while a flip-bonus label is out of its pool.
  bool IsShowingBonusEffect() const;
  // Every racer of the level, leader first after the last late step.
  const std::vector<qw::Player*>& OrderedPlayers() const { return m_orderedPlayers; }
  // Seconds left of the countdown before a level's racing starts.
  float LevelStartTime() const { return m_levelStartTime; }

  // Once, at start-up: finds the "CurrentLevel" and "NextLevel" folders and empties them.
  void Initialise();
  // Starts a level: demo runs race at once behind the home panel, real runs count down first.
  void Setup(qw::Main& main, int level, bool demoMode, int startScore);

  // The in-game panel's home control: the run ends as if lost, back to the home panel.
  void OnHomeButton();
  // The level-complete panel's continue control: the stored level progress goes up by one and the
  // run goes on there, through the countdown, with its score.
  void PlayNextLevel();

  // ---- events from the racers, the level and the effects ----
  void OnLevelComplete();
  void OnPlayerDeath(qw::Player& player);
  void OnPickupCollision(Pickup& pickup);
  // Coins of a pickup that have flown to the coin counter: they join the purse now.
  void OnAttractedCoinsCollected(int value);
  void OnPerfectCurve();
  // The flipCount-th flip of the user's current jump: flipCount x the base score in coins.
  void ApplyFlipBonus(const Vec3& pos, int flipCount);
  // The hold-to-flip hint: the game stands still for a second of real time while it shows.
  void ShowHoldFlip();
  void ShowSmokePuff(const Vec3& pos, float scale, bool showStars);
  void PlaySound(SoundFXType sound);

  void Awake() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void ChangeMode(GameMode mode);
  void SetupPools();
  void BuildLevels(int index);
  qw::Level* BuildLevel(int index, Node& folder, qw::Level* previous);
  void DiscardLevel(qw::Level* level);
  void CreateAIPlayers();
  void ShowHoldFlipForTime(float seconds);
  class UIManager* Ui() const;

  qw::Main* m_main = nullptr;
  GameMode m_mode = GameMode::None;
  int m_score = 0;
  int m_levelNumber = 0;
  Ref<qw::Player> m_player;
  Ref<qw::Level> m_level;
  Ref<qw::Level> m_nextLevel;
  Ref<CameraManager> m_cameraManager;
  std::vector<qw::Player*> m_orderedPlayers;
  std::vector<RGBA> m_colors;  // scratch for drawing the computer racers' colours
  float m_levelStartTime = 0;
  Ref<Node> m_levelFolder;
  Ref<Node> m_nextLevelFolder;
  bool m_poolsMade = false;
  std::unique_ptr<ObjectPool> m_aiPlayers;
  std::unique_ptr<ObjectPool> m_smokePuffs;
  std::unique_ptr<ObjectPool> m_bonusEffects;
};

}  // namespace qw

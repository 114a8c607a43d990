#pragma once
// The component that runs play. For now it holds the run's state that start-up and the end of a
// run read (mode, score, the level being played) and the two level folders; building levels and
// racers arrives with the track and the racers.

#include "GameEnums.h"
#include "scene/Component.h"

namespace qw {

class Main;

class Game : public Component {
  QW_COMPONENT(Game)

 public:
  qw::Main* Main() const { return m_main; }
  GameMode Mode() const { return m_mode; }
  int Score() const { return m_score; }
  void SetScore(int score) { m_score = score; }
  // The level number the current run plays (an index into the settings' level list, wrapping).
  int LevelNumber() const { return m_level; }

  // Once, at start-up: finds the "CurrentLevel" and "NextLevel" folders and empties them.
  void Initialise();
  // Starts a level: demo runs play at once behind the home panel, real runs count down first.
  void Setup(qw::Main& main, int level, bool demoMode, int startScore);

  // The in-game panel's home control: the run ends as if lost, back to the home panel.
  void OnHomeButton();
  // The level-complete panel's continue control: the stored level progress goes up by one and a
  // real run starts on it, as the home panel's play control starts one.
  void PlayNextLevel();
  // Coins of a pickup that have flown to the coin counter: they join the purse now.
  void OnAttractedCoinsCollected(int value);
  void PlaySound(SoundFXType sound);
  // The user's racer rode every piece of a curve: the in-game panel shows the perfect banner (the
  // boat upgrade arrives with the racers).
  void OnPerfectCurve();

  void Awake() override;

 private:
  qw::Main* m_main = nullptr;
  GameMode m_mode = GameMode::None;
  int m_score = 0;
  int m_level = 0;
  Node* m_levelFolder = nullptr;
  Node* m_nextLevelFolder = nullptr;
};

}  // namespace qw

#pragma once
// The application controller on the scene node "Main": at creation it wires up the outside
// services, loads the player record, sets up the UI and the game flow and starts a demo run behind
// the home panel; then it starts real runs, adds coins, ends runs and writes the record when the
// app is paused, resumed or closed.
//
// The record is also written from the frame step, at most once a second and only when it changed,
// so a crash or a killed app loses at most a second of progress.

#include <memory>

#include "flow/PlayerData.h"
#include "scene/Component.h"

namespace qw {

class Game;
class UIManager;

class Main : public Component {
  QW_COMPONENT(Main)

 public:
  static constexpr std::string_view AdsTurnKey = "AdsTurn";
  // The designer flag that starts a race on a level at once instead of the demo.
  static constexpr std::string_view kRaceFlag = "--race";
  // The designer switch that lets the autoplay bot (made from kAutoplayTemplate) play.
  static constexpr std::string_view kAutoplayFlag = "--autoplay";
  static constexpr std::string_view kAutoplayTemplate = "players/AutoplayBot";
  // The same with a bot that makes mistakes now and then (falls, duck hits), for long sessions.
  static constexpr std::string_view kSloppyAutoplayFlag = "--sloppy-autoplay";
  static constexpr std::string_view kSloppyAutoplayTemplate = "players/SloppyAutoplayBot";

  Main();
  ~Main() override;

  qw::Game* Game() const { return m_game; }
  qw::UIManager* UIManager() const { return m_uiManager; }
  qw::PlayerData& PlayerData() const { return *m_playerData; }

  void PlayGame();       // the home panel's play control
  void ShowHomScreen();  // the game-over panel's control
  void StartGame(bool demoMode);
  void AddCoins(int amount);
  void OnGameOver(bool quit);
  // Counts one more advert turn in the store; from the second turn on an interstitial is requested.
  void AdvanceAdsTurn();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  // Starts the race --race asks for; false without the flag (or with a bad value, which is logged).
  bool StartRaceFromLaunch();
  // Adds the autoplay bot below this node when --autoplay was given.
  void AddAutoplayFromLaunch();

  qw::Game* m_game = nullptr;
  qw::UIManager* m_uiManager = nullptr;
  std::unique_ptr<qw::PlayerData> m_playerData;
  float m_sinceTick = 0;
};

}  // namespace qw

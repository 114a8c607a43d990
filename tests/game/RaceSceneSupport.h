#pragma once
// The shipped main scene run headless with a real run under way: the game, the user's racer and the
// computer racers at hand, the screen held from code, and a run started on a level and counted down
// to the race.

#include <gtest/gtest.h>

#include <vector>

#include "UiSceneSupport.h"
#include "flow/Game.h"
#include "players/AIPlayer.h"
#include "players/HumanPlayer.h"

namespace qw::test {

class RaceScene : public UiScene {
 protected:
  Game& TheGame() { return *main->Game(); }
  HumanPlayer& User() { return *dynamic_cast<HumanPlayer*>(TheGame().Player()); }
  std::vector<AIPlayer*> Computers() {
    std::vector<AIPlayer*> racers;
    for (qw::Player* p : TheGame().OrderedPlayers())
      if (auto* ai = dynamic_cast<AIPlayer*>(p)) racers.push_back(ai);
    return racers;
  }
  void Hold(bool held) { app->GetInput().SetScriptedHold(held); }
  // A real run at a level, past its countdown.
  void Race(int level) {
    main->PlayerData().SetLevelProgress(level);
    main->PlayGame();
    Frames(static_cast<int>(3.0f / frameTime + 0.5f) + 1);
    ASSERT_EQ(GameMode::GamePlay, TheGame().Mode());
  }
  // Frames until done() or the limit; true when done() came.
  template <class F>
  bool RunUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
};

}  // namespace qw::test

#pragma once
// Parameter records for opening a panel, made by the caller just before UIManager::ShowPanel and
// read by the panel's Open.

#include <string>

namespace qw {

struct PanelInitialiser {
  virtual ~PanelInitialiser() = default;
};

struct HomePanelInitialiser : PanelInitialiser {
  explicit HomePanelInitialiser(int bestScore) : BestScore(std::to_string(bestScore)) {}
  std::string BestScore;
};

struct GameOverPanelInitialiser : PanelInitialiser {
  GameOverPanelInitialiser(int score, int bestScore) : Score(score), BestScore(bestScore) {}
  int Score;
  int BestScore;
};

struct LevelCompletePanelInitialiser : PanelInitialiser {
  // position counts from 0; the record keeps it counted from 1.
  LevelCompletePanelInitialiser(int coins, int bonus, int position)
      : Coins(coins), Bonus(bonus), Position(position + 1) {}
  int Coins;
  int Bonus;
  int Position;
};

// The in-game panel takes no values: it is always opened without a record.
struct GamePanelInitialiser : PanelInitialiser {};

}  // namespace qw

#pragma once
// The in-game panel: score, coins, the level progress bar with the current and next level numbers,
// a position label over each racer but the leader, the coins flying in from pickups, and the
// perfect, level-start and hold-to-flip overlays. The game flow drives it through the UI manager,
// which passes requests on only while this panel is open.

#include <span>

#include "gui/Image.h"
#include "gui/Text.h"
#include "ui/UIPanel.h"

namespace qw {

class Player;
class PickupAttractedCoinsEffect;

class GameUIPanel : public UIPanel {
 public:
  GameUIPanel(UIManager& uiManager, Node& t);

  // The world position of the coin counter's label.
  Vec3 CurrencyCoinPosition() const override;
  void UpdateCoins(int count) override;
  void UpdateScore(int score);
  // level counts from 0: the texts show it and the next one counted from 1; the bar fills by
  // progressNormal (0 empty, 1 full).
  void UpdateLevelProgress(int level, float progressNormal);
  void ShowPerfect(bool show);
  void ShowLevelStart(bool show);
  void ShowHoldToFlip(bool show);
  // Racers leader first. Every racer but the leader whose ShowPosition is on gets label i + 1 in
  // its colour over its boat; the other labels are hidden. Labels beyond the racers, and racers
  // beyond the labels, are left out.
  void UpdatePlayerPositions(std::span<Player* const> orderedPlayers);
  // A coin collected at pos (world, seen by the main camera) flies from there to the counter.
  void ShowPickupCoin(const Vec3& pos, const Vec3& up, float scale);

 private:
  Ref<Image> m_progressBar;
  Ref<Node> m_perfectPanel;
  Ref<Node> m_playerPositions;
  Ref<Node> m_levelStartPanel;
  Ref<Node> m_holdToFlipPanel;
  Ref<Text> m_scoreText;
  Ref<Text> m_progressThisLevel;
  Ref<Text> m_progressNextLevel;
  Ref<Text> m_coinsText;
  Ref<PickupAttractedCoinsEffect> m_pickupCoinsEffect;
};

}  // namespace qw

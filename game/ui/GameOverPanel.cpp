/*
 * Counts a finished run's score up from Open, one step each Tick, and writes the best score at
 * once; a press ends the count early.
 */
#include "ui/GameOverPanel.h"

#include "input/Input.h"
#include "scene/World.h"
#include "ui/UIManager.h"

namespace qw {

GameOverPanel::GameOverPanel(UIManager& uiManager, Node& t)
    : UIPanel(uiManager, t), m_score(Find<Text>("Score")), m_bestScore(Find<Text>("BestScore")) {
  m_scoreCount.Bind(m_score.Get());
  ReserveNumber(m_bestScore.Get());
}

void GameOverPanel::Open(const PanelInitialiser* initialiser) {
  UIPanel::Open(initialiser);
  const auto* over = dynamic_cast<const GameOverPanelInitialiser*>(initialiser);
  if (!over) return;
  m_scoreCount.Start(over->Score);
  SetNumber(m_bestScore.Get(), over->BestScore);
}

void GameOverPanel::Tick() {
  if (!m_scoreCount.Running()) return;
  const World& world = m_uiManager.GetWorld();
  if (Input::Of(world).WasPressedThisFrame()) {
    m_scoreCount.Finish();
  } else {
    // Unscaled time keeps the count at its normal pace even while game time is slowed or paused.
    m_scoreCount.Advance(world.GetTime().UnscaledDeltaTime());
  }
}

}  // namespace qw

#include "ui/GameOverPanel.h"

namespace qw {

GameOverPanel::GameOverPanel(UIManager& uiManager, Node& t)
    : UIPanel(uiManager, t), m_score(Find<Text>("Score")), m_bestScore(Find<Text>("BestScore")) {}

void GameOverPanel::Open(const PanelInitialiser* initialiser) {
  UIPanel::Open(initialiser);
  const auto* over = dynamic_cast<const GameOverPanelInitialiser*>(initialiser);
  if (!over) return;
  if (Text* score = m_score.Get()) score->SetText(over->Score);
  if (Text* best = m_bestScore.Get()) best->SetText(over->BestScore);
}

}  // namespace qw

#include "ui/UIManager.h"

namespace qw {

void UIManager::Setup(qw::Main& main) {
  m_main = &main;
  ShowPanel(PanelType::None);
}

void UIManager::ShowPanel(PanelType panel, const PanelInitialiser* initialiser) {
  m_activePanel = PanelType::None;
  m_score.clear();
  m_bestScore.clear();
  if (panel < PanelType::Home || panel >= PanelType::Count) return;
  m_activePanel = panel;
  if (auto* home = dynamic_cast<const HomePanelInitialiser*>(initialiser)) {
    m_bestScore = home->BestScore;
  } else if (auto* over = dynamic_cast<const GameOverPanelInitialiser*>(initialiser)) {
    m_score = over->Score;
    m_bestScore = over->BestScore;
  }
}

void UIManager::UpdateCoins(int count) {
  if (m_activePanel != PanelType::None) m_shownCoins = count;
}

}  // namespace qw

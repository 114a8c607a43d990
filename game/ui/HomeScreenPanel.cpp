/*
 * Shows the best score on the home panel as it opens, using the text ready-made in the record;
 * without a home record the label is not written.
 */
#include "ui/HomeScreenPanel.h"

namespace qw {

HomeScreenPanel::HomeScreenPanel(UIManager& uiManager, Node& t)
    : UIPanel(uiManager, t), m_bestScore(Find<Text>("BestScore")) {
  ReserveNumber(m_bestScore.Get());
}

void HomeScreenPanel::Open(const PanelInitialiser* initialiser) {
  UIPanel::Open(initialiser);
  if (const auto* home = dynamic_cast<const HomePanelInitialiser*>(initialiser))
    if (Text* best = m_bestScore.Get()) best->SetText(home->BestScore);
}

}  // namespace qw

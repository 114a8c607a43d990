#pragma once
// The panel at the end of a lost run: the run's score, counted up as the panel opens (a tap shows it
// at once), the best score and the control back home.

#include "gui/Text.h"
#include "ui/CountUp.h"
#include "ui/UIPanel.h"

namespace qw {

class GameOverPanel : public UIPanel {
 public:
  GameOverPanel(UIManager& uiManager, Node& t);

  // Shows a GameOverPanelInitialiser's score and best score.
  void Open(const PanelInitialiser* initialiser) override;
  void Tick() override;

 private:
  Ref<Text> m_score;
  Ref<Text> m_bestScore;
  CountUp m_scoreCount;
};

}  // namespace qw

#pragma once
// The home panel, shown over demo runs: the title, the best score, the play control, the options
// menu and the tutorial hint. Only the best score comes from the program.

#include "gui/Text.h"
#include "ui/UIPanel.h"

namespace qw {

class HomeScreenPanel : public UIPanel {
 public:
  HomeScreenPanel(UIManager& uiManager, Node& t);

  // Shows a HomePanelInitialiser's best score.
  void Open(const PanelInitialiser* initialiser) override;

 private:
  Ref<Text> m_bestScore;
};

}  // namespace qw

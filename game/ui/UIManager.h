#pragma once
// The manager of the screen's panels. For now it keeps track of which panel is open and what it
// was opened with, which is what start-up and the game flow ask of it; the panels themselves,
// their nodes and controls come with the UI toolkit.

#include "GameEnums.h"
#include "scene/Component.h"
#include "ui/PanelInitialiser.h"

namespace qw {

class Main;

class UIManager : public Component {
  QW_COMPONENT(UIManager)

 public:
  qw::Main* Main() const { return m_main; }
  void Setup(qw::Main& main);
  // Opens one panel (closing the open one); None or any value out of range leaves none open.
  void ShowPanel(PanelType panel, const PanelInitialiser* initialiser = nullptr);
  // The coin balance, for the open panel's counter.
  void UpdateCoins(int count);

  PanelType ActivePanel() const { return m_activePanel; }
  int ShownCoins() const { return m_shownCoins; }
  // What the open panel shows as scores ("" when the open panel has none).
  const std::string& ShownScore() const { return m_score; }
  const std::string& ShownBestScore() const { return m_bestScore; }

 private:
  qw::Main* m_main = nullptr;
  PanelType m_activePanel = PanelType::None;
  int m_shownCoins = 0;
  std::string m_score, m_bestScore;
};

}  // namespace qw

#include "ui/LevelCompletePanel.h"

namespace qw {

LevelCompletePanel::LevelCompletePanel(UIManager& uiManager, Node& t)
    : UIPanel(uiManager, t),
      m_coinsText(Find<Text>("Currency/Text")),
      m_bonusText(Find<Text>("Bonus/Value")),
      m_positionTextLeft(Find<Text>("Left")),
      m_positionTextRight(Find<Text>("Right")) {}

std::string_view LevelCompletePanel::OrdinalSuffix(int position) {
  switch (position) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

void LevelCompletePanel::Open(const PanelInitialiser* initialiser) {
  UIPanel::Open(initialiser);
  const auto* complete = dynamic_cast<const LevelCompletePanelInitialiser*>(initialiser);
  if (!complete) return;
  SetCoins(m_coinsText.Get(), complete->Coins);
  SetNumber(m_bonusText.Get(), complete->Bonus);
  SetNumber(m_positionTextLeft.Get(), complete->Position);
  if (Text* right = m_positionTextRight.Get()) right->SetText(OrdinalSuffix(complete->Position));
}

}  // namespace qw

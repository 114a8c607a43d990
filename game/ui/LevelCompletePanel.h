#pragma once
// The panel after a finished level: the coin balance and the position bonus, both counted up as the
// panel opens (a tap shows them at once), the finishing position with its ordinal ("2" and "nd")
// and the control that plays the next level.

#include <string_view>

#include "gui/Text.h"
#include "ui/CountUp.h"
#include "ui/UIPanel.h"

namespace qw {

class LevelCompletePanel : public UIPanel {
 public:
  LevelCompletePanel(UIManager& uiManager, Node& t);

  // Shows a LevelCompletePanelInitialiser's coins, bonus and position.
  void Open(const PanelInitialiser* initialiser) override;
  void Tick() override;

  // "st", "nd" and "rd" for 1, 2 and 3; "th" for every other position (11, 12 and 21 included).
  static std::string_view OrdinalSuffix(int position);

 private:
  Ref<Text> m_coinsText;
  Ref<Text> m_bonusText;
  Ref<Text> m_positionTextLeft;
  Ref<Text> m_positionTextRight;
  CountUp m_coinsCount;
  CountUp m_bonusCount;
};

}  // namespace qw

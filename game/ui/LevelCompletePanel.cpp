/*
 * Shows a finished level's result: Open starts the coin and bonus counts and writes the position,
 * and Tick then moves both counts on together. The position is split over two labels, number and
 * suffix.
 */
#include "ui/LevelCompletePanel.h"

#include "input/Input.h"
#include "scene/World.h"
#include "ui/UIManager.h"

namespace qw {

LevelCompletePanel::LevelCompletePanel(UIManager& uiManager, Node& t)
    : UIPanel(uiManager, t),
      m_coinsText(Find<Text>("Currency/Text")),
      m_bonusText(Find<Text>("Bonus/Value")),
      m_positionTextLeft(Find<Text>("Left")),
      m_positionTextRight(Find<Text>("Right")) {
  m_coinsCount.Bind(m_coinsText.Get(), kCoinPrefix);
  m_bonusCount.Bind(m_bonusText.Get());
  ReserveNumber(m_positionTextLeft.Get());
  // Each suffix has two letters, so reserving "th" covers the length of them all.
  if (Text* right = m_positionTextRight.Get()) right->Reserve(OrdinalSuffix(0));
}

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
  // Also taken when the record is null, since dynamic_cast then gives null; no count is started.
  if (!complete) return;
  m_coinsCount.Start(complete->Coins);
  m_bonusCount.Start(complete->Bonus);
  SetNumber(m_positionTextLeft.Get(), complete->Position);
  if (Text* right = m_positionTextRight.Get()) right->SetText(OrdinalSuffix(complete->Position));
}

void LevelCompletePanel::Tick() {
  // The counts may end at different times, so Tick goes on until neither runs. One press finishes
  // both.
  if (!m_coinsCount.Running() && !m_bonusCount.Running()) return;
  const World& world = m_uiManager.GetWorld();
  if (Input::Of(world).WasPressedThisFrame()) {
    m_coinsCount.Finish();
    m_bonusCount.Finish();
    return;
  }
  const float seconds = world.GetTime().UnscaledDeltaTime();
  m_coinsCount.Advance(seconds);
  m_bonusCount.Advance(seconds);
}

}  // namespace qw

#pragma once
// The designer flag --panel Home|Game|GameOver|LevelComplete: after start-up the named panel is
// opened with sample values instead of the home panel, so each panel can be looked at and
// screenshot. The in-game panel also gets a few stand-in racers in front of the camera, so its
// position labels show. An unknown name is an error that ends the run with status 2. Without the
// flag this component does nothing.

#include <string_view>
#include <vector>

#include "GameEnums.h"
#include "scene/Component.h"

namespace qw {

class Player;
class UIManager;

class PanelPreview : public Component {
  QW_COMPONENT(PanelPreview)

 public:
  static constexpr std::string_view kFlag = "--panel";

  // The panel a flag value names; None for anything else.
  static PanelType Parse(std::string_view name);

  void Start() override;
  void Update() override;

 private:
  void OpenGamePanel(UIManager& ui);

  std::vector<Player*> m_racers;  // leader first
};

}  // namespace qw

#pragma once
// The manager of the screen's panels, on the UI canvas's node. It owns the four panels (home,
// in-game, game over, level complete), keeps at most one of them open, opens one with a parameter
// record, and passes the game's display requests on to the open panel: the coin balance to any
// panel, the in-game requests only to the in-game panel (otherwise they are dropped). Each frame it
// ticks the open panel.
//
// The panels are made once, in Setup, on the nodes "HomePanel", "GamePanel", "GameOverPanel" and
// "LevelCompletePanel" below the manager's node, in the order of PanelType, and closed; a missing
// node is logged and leaves its slot empty (showing that panel then leaves none open).

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "GameEnums.h"
#include "core/Math.h"
#include "scene/Component.h"
#include "ui/PanelInitialiser.h"

namespace qw {

class Camera;
class GameUIPanel;
class Main;
class Player;
class UIPanel;

class UIManager : public Component {
  QW_COMPONENT(UIManager)

 public:
  UIManager();
  ~UIManager() override;

  qw::Main* Main() const { return m_main; }
  // Once, at start-up, from the application controller: makes the panels and closes them all.
  void Setup(qw::Main& main);
  // Closes the open panel, then opens this one with the record (which may be nullptr); None, or a
  // type without a panel, leaves none open. Opening the open panel again runs its Open again.
  void ShowPanel(PanelType panel, const PanelInitialiser* initialiser = nullptr);
  // The coin balance, for whichever panel is open.
  void UpdateCoins(int count);
  // Where flying coins go: the open panel's coin counter, or the origin when none is open.
  Vec3 CurrencyCoinPosition() const;
  // The camera the canvas on this node is drawn with (nullptr without a canvas).
  Camera* UICamera() const;
  // Bakes the font atlases every panel's labels draw from (the first time; later calls do nothing),
  // so a panel opening for the first time during a race bakes nothing. The game calls it as it sets
  // the first race up.
  void PrepareLabels();

  // In-game requests: passed on only while the in-game panel is open.
  void ShowHoldToFlip(bool show);
  void ShowLevelStart(bool show);
  void ShowPerfect(bool show);
  void UpdateScore(int score);
  void UpdateLevelProgress(int level, float progressNormal);
  void UpdatePlayerPositions(std::span<Player* const> orderedPlayers);
  // isSuper changes nothing: every pickup flies one coin.
  void ShowPickupCoin(const Vec3& pos, const Vec3& up, float scale, bool isSuper);

  PanelType ActivePanel() const;
  // The panel of a type (nullptr before Setup, or when its node is missing).
  UIPanel* Panel(PanelType panel) const;
  GameUIPanel* GamePanel() const { return m_gamePanel; }
  // The last coin balance handed to an open panel.
  int ShownCoins() const { return m_shownCoins; }
  // What the open panel's label at path shows ("" when none is open or it has no such label).
  std::string ShownText(std::string_view path) const;
  std::string ShownScore() const { return ShownText("Score"); }
  std::string ShownBestScore() const { return ShownText("BestScore"); }

  void Update() override;

 private:
  bool GamePanelOpen() const;

  qw::Main* m_main = nullptr;
  UIPanel* m_activePanel = nullptr;
  bool m_activePanelIn = false;                    // its coming in has ended (logged once per opening)
  std::vector<std::unique_ptr<UIPanel>> m_panels;  // at the index of their PanelType
  GameUIPanel* m_gamePanel = nullptr;
  int m_shownCoins = 0;
  bool m_labelsPrepared = false;
};

}  // namespace qw

/*
 * Opens one panel with fixed sample values, chosen by a launch flag. Start reads the flag, stops
 * the Game component and shows the panel through the UIManager on the same node. For the in-game
 * panel it also creates standing racers, and Update passes them on each frame to place the labels.
 * In the other cases the component disables itself once Start is done.
 */
#include "ui/PanelPreview.h"

#include "core/Log.h"
#include "flow/Game.h"
#include "flow/GameSettings.h"
#include "players/Player.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/LaunchOptions.h"
#include "scene/World.h"
#include "ui/UIManager.h"

namespace qw {

namespace {

// A racer that stands where it is put, for the labels to float over.
class PreviewRacer : public Player {
  QW_COMPONENT(PreviewRacer)

 public:
  void SetColor(const RGBA& color) { m_color = color; }
  void OnBoatCollision() override {}
  void Update() override {}
};

}  // namespace

namespace {

constexpr int kScore = 1234, kBestScore = 5678, kCoins = 57, kBonus = 30;
constexpr int kPosition = 1;  // counted from 0: "2nd"
constexpr int kLevel = 2;
constexpr float kProgress = 0.6f;

}  // namespace

PanelType PanelPreview::Parse(std::string_view name) {
  const auto& names = EnumTraits<PanelType>::Names;
  // The index in Names is used as the enum value, so the names must stand in the order of the
  // enumerators. The comparison is exact, including case.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<PanelType>(i);
  return PanelType::None;
}

// UIManager::Setup must have run before this, as until then there are no panels to open.
void PanelPreview::Start() {
  LaunchOptions* launch = GetWorld().GetService<LaunchOptions>();
  const std::string* name = launch ? launch->Find(kFlag) : nullptr;
  UIManager* ui = GetComponent<UIManager>();
  if (!name || !ui) {
    SetEnabled(false);
    return;
  }
  // The demo race runs on behind the panel, but the game no longer writes over the sample values.
  if (Game* game = GetWorld().FindComponent<Game>()) game->SetEnabled(false);
  const PanelType panel = Parse(*name);
  switch (panel) {
    case PanelType::Home: {
      // The record lives only until the end of this case, so the panel has to take what it needs
      // during Open.
      HomePanelInitialiser home(kBestScore);
      ui->ShowPanel(panel, &home);
      break;
    }
    case PanelType::Game: OpenGamePanel(*ui); break;
    case PanelType::GameOver: {
      GameOverPanelInitialiser over(kScore, kBestScore);
      ui->ShowPanel(panel, &over);
      break;
    }
    case PanelType::LevelComplete: {
      LevelCompletePanelInitialiser complete(kCoins, kBonus, kPosition);
      ui->ShowPanel(panel, &complete);
      break;
    }
    case PanelType::None:
    case PanelType::Count:
      Log::Error(kFlag, " needs Home, Game, GameOver or LevelComplete (not \"", *name, "\")");
      // launch cannot be null here: the name was found through it.
      launch->RequestQuit(2);
      break;
  }
  // Racers exist only after OpenGamePanel found a main camera; without them Update has nothing to
  // do.
  if (m_racers.empty()) SetEnabled(false);
}

void PanelPreview::OpenGamePanel(UIManager& ui) {
  // The panel has to open first, since the manager drops the in-game requests below while it is
  // closed.
  ui.ShowPanel(PanelType::Game);
  ui.UpdateScore(kScore);
  ui.UpdateCoins(kCoins);
  ui.UpdateLevelProgress(kLevel, kProgress);
  ui.ShowLevelStart(true);
  ui.ShowHoldToFlip(true);
  // Stand-in racers spread across the view, a little ahead of the camera.
  const Camera* camera = RenderScene::Of(GetWorld()).MainCamera();
  if (!camera) return;
  const Node& eye = camera->GetNode();
  const std::vector<RGBA>& colors = GameSettings::Instance(GetWorld()).PlayerColors;
  constexpr int kRacers = 4;
  for (int i = 0; i < kRacers; ++i) {
    Node& node = GetWorld().CreateNode("PreviewRacer");
    // Centres the four racers on the view: across is -3.3, -1.1, 1.1 and 3.3, at 10, 12, 14 and 16
    // units ahead.
    const float across = (static_cast<float>(i) - 1.5f) * 2.2f;
    node.SetPosition(eye.Position() + eye.Forward() * (10.0f + 2.0f * static_cast<float>(i)) + eye.Right() * across -
                     eye.Up() * 1.5f);
    auto& racer = node.AddComponent<PreviewRacer>();
    // The empty check also guards the modulo against a zero size. The colour is halved because the
    // panel doubles a racer's colour for its label.
    if (!colors.empty()) racer.SetColor(colors[static_cast<std::size_t>(i) % colors.size()] * 0.5f);
    m_racers.push_back(&racer);
  }
}

void PanelPreview::Update() {
  if (UIManager* ui = GetComponent<UIManager>()) ui->UpdatePlayerPositions(m_racers);
}

}  // namespace qw

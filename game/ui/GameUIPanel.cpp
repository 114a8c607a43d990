/*
 * Turns the values handed over by the UI manager into label texts, bar fill and overlay
 * visibility. The constructor looks the parts up once and keeps references, and the methods check
 * these before use, so a missing node costs only its own display. Position labels and pickup coins
 * start from points in the race, which are projected to the screen by the main camera and back out
 * by the UI camera. The panel keeps no score or progress of its own: each call overwrites what was
 * shown.
 */
#include "ui/GameUIPanel.h"

#include "flow/Main.h"
#include "gui/RectTransform.h"
#include "players/Player.h"
#include "presentation/AttractedCoinsEffect.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/World.h"
#include "ui/UIManager.h"

namespace qw {

namespace {

void SetActive(const Ref<Node>& node, bool active) {
  if (Node* n = node.Get()) n->SetActive(active);
}

}  // namespace

// The coin effect is looked up from the UI manager's node, not from this panel's.
GameUIPanel::GameUIPanel(UIManager& uiManager, Node& t)
    : UIPanel(uiManager, t),
      m_progressBar(Find<Image>("BarFill", FindNode("LevelProgress"))),
      m_perfectPanel(FindNode("PerfectPanel")),
      m_playerPositions(FindNode("PlayerPositions")),
      m_levelStartPanel(FindNode("LevelStartPanel")),
      m_holdToFlipPanel(FindNode("HoldFlipPanel")),
      m_scoreText(Find<Text>("Score")),
      m_progressThisLevel(Find<Text>("Left/Text", FindNode("LevelProgress"))),
      m_progressNextLevel(Find<Text>("Right/Text", FindNode("LevelProgress"))),
      m_coinsText(Find<Text>("Currency/Text")),
      m_pickupCoinsEffect(Find<PickupAttractedCoinsEffect>("PickupCoinsEffect", &uiManager.GetNode())) {
  ShowPerfect(false);
  ShowHoldToFlip(false);
  for (const Ref<Text>& label : {m_scoreText, m_progressThisLevel, m_progressNextLevel}) ReserveNumber(label.Get());
  ReserveCoins(m_coinsText.Get());
  if (Node* labels = m_playerPositions.Get())
    for (std::size_t i = 0; i < labels->ChildCount(); ++i) ReserveNumber(labels->Child(i)->GetComponent<Text>());
}

Vec3 GameUIPanel::CurrencyCoinPosition() const {
  const Text* coins = m_coinsText.Get();
  return coins ? coins->GetNode().Position() : Vec3(0.0f);
}

void GameUIPanel::UpdateCoins(int count) { SetCoins(m_coinsText.Get(), count); }

void GameUIPanel::UpdateScore(int score) { SetNumber(m_scoreText.Get(), score); }

// For level 2 the left label shows 3 and the right one 4. The progress goes to the bar as given,
// without clamping.
void GameUIPanel::UpdateLevelProgress(int level, float progressNormal) {
  SetNumber(m_progressThisLevel.Get(), level + 1);
  SetNumber(m_progressNextLevel.Get(), level + 2);
  if (Image* bar = m_progressBar.Get()) bar->FillAmount = progressNormal;
}

void GameUIPanel::ShowPerfect(bool show) { SetActive(m_perfectPanel, show); }
void GameUIPanel::ShowLevelStart(bool show) { SetActive(m_levelStartPanel, show); }
void GameUIPanel::ShowHoldToFlip(bool show) { SetActive(m_holdToFlipPanel, show); }

void GameUIPanel::UpdatePlayerPositions(std::span<Player* const> orderedPlayers) {
  Node* labels = m_playerPositions.Get();
  if (!labels) return;
  const Camera* mainCamera = RenderScene::Of(m_uiManager.GetWorld()).MainCamera();
  const Camera* uiCamera = m_uiManager.UICamera();
  const std::size_t count = labels->ChildCount();
  std::size_t i = 0;
  // Racer i is paired with label i up to the shorter of the two lists: with 6 racers and 4 labels,
  // racers 4 and 5 get none. The index outlives the loop so that the last loop can hide the spare
  // labels.
  for (; i < orderedPlayers.size() && i < count; ++i) {
    Node& label = *labels->Child(i);
    const Player* player = orderedPlayers[i];
    // The leader wears the crown instead of a label.
    const bool show = i >= 1 && player && player->ShowPosition() && mainCamera && uiCamera;
    label.SetActive(show);
    if (!show) continue;
    // The racer is seen by the main camera but its label by the UI camera, so screen space is the
    // common ground between the two.
    const Vec3 screen = mainCamera->WorldToScreenPoint(player->PositionTextPos());
    const Vec3 world = uiCamera->ScreenToWorldPoint(screen);
    if (RectTransform* rect = label.GetComponent<RectTransform>())
      rect->SetWorldPosition(world);
    else
      label.SetPosition(world);
    if (Text* text = label.GetComponent<Text>()) {
      SetNumber(text, static_cast<int>(i) + 1);
      text->Color = player->PrimaryColor() * 2.0f;
    }
  }
  for (; i < count; ++i) labels->Child(i)->SetActive(false);
}

void GameUIPanel::ShowPickupCoin(const Vec3& pos, const Vec3& up, float scale) {
  PickupAttractedCoinsEffect* effect = m_pickupCoinsEffect.Get();
  const Camera* mainCamera = RenderScene::Of(m_uiManager.GetWorld()).MainCamera();
  const Camera* uiCamera = m_uiManager.UICamera();
  if (!effect || !mainCamera || !uiCamera) return;
  const Vec3 screen = mainCamera->WorldToScreenPoint(pos);
  // Back out on the canvas's plane: the UI manager's node lies on it, this far in front of the UI camera.
  const Node& eye = uiCamera->GetNode();
  // The dot product measures along the viewing direction, not the straight distance: with the eye
  // at the origin looking along z, a node at (3, 0, 10) gives 10. The coin's own depth from the
  // main camera is dropped, as it has no meaning on the canvas.
  const float depth = Math::Dot(m_uiManager.GetNode().Position() - eye.Position(), eye.Forward());
  const Vec3 world = uiCamera->ScreenToWorldPoint(Vec3(screen.x, screen.y, depth));
  effect->GetNode().SetPositionAndRotation(world, Math::FromToRotation(Dir::Up, up));
  qw::Main* main = m_uiManager.Main();
  effect->Setup(main ? main->Game() : nullptr, scale);
  effect->SpawnCoin();
}

}  // namespace qw

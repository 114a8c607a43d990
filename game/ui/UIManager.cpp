/*
 * Owns the panels and routes the game's display requests to the open one. Setup builds them into a
 * list indexed by PanelType, and ShowPanel switches between them by closing the old one before
 * opening the new. Two plain pointers into that list, to the active panel and to the in-game
 * panel, decide where a request goes; when they differ, in-game requests are dropped. Update ticks
 * the active panel and reports once per opening when it has finished coming in.
 */
#include "ui/UIManager.h"

#include "core/Log.h"
#include "gui/Animator.h"
#include "gui/Canvas.h"
#include "gui/Text.h"
#include "presentation/Extensions.h"
#include "scene/LaunchOptions.h"
#include "scene/World.h"
#include "ui/GameOverPanel.h"
#include "ui/GameUIPanel.h"
#include "ui/HomeScreenPanel.h"
#include "ui/LevelCompletePanel.h"

namespace qw {

// Defined here because the header only declares UIPanel, while destroying the unique_ptr list
// needs the complete type.
UIManager::UIManager() = default;
UIManager::~UIManager() = default;

void UIManager::Setup(qw::Main& main) {
  m_main = &main;
  // Both pointers refer to objects owned by m_panels, so they are reset before the list is
  // cleared.
  m_activePanel = nullptr;
  m_gamePanel = nullptr;
  m_panels.clear();
  m_panels.reserve(static_cast<std::size_t>(PanelType::Count));
  Node* root = &GetNode();
  auto add = [&](std::string_view name, auto make) {
    Node* node = Extensions::FindIncludingInactive(root, name);
    if (!node) Log::Error("UIManager on \"", root->Path(), "\": no panel node \"", name, "\"");
    // A missing node still takes up a slot; skipping it would shift later panels away from their
    // PanelType index. For the same reason the add calls below must keep the enum's order.
    m_panels.push_back(node ? make(*node) : nullptr);
  };
  add("HomePanel", [this](Node& n) { return std::make_unique<HomeScreenPanel>(*this, n); });
  add("GamePanel", [this](Node& n) {
    auto panel = std::make_unique<GameUIPanel>(*this, n);
    m_gamePanel = panel.get();
    return panel;
  });
  add("GameOverPanel", [this](Node& n) { return std::make_unique<GameOverPanel>(*this, n); });
  add("LevelCompletePanel", [this](Node& n) { return std::make_unique<LevelCompletePanel>(*this, n); });
  for (const auto& panel : m_panels)
    if (panel) panel->Close();
}

void UIManager::ShowPanel(PanelType panel, const PanelInitialiser* initialiser) {
  if (m_activePanel) {
    m_activePanel->Close();
    m_activePanel = nullptr;
  }
  if (UIPanel* next = Panel(panel)) {
    // No panel is active while Open runs, so a request sent through the manager from inside it
    // would be dropped.
    next->Open(initialiser);
    m_activePanel = next;
    m_activePanelIn = false;
    // For the log, and for whatever follows the game from outside (the browser test reads it).
    Log::Info("UI: the ", EnumTraits<PanelType>::Names[static_cast<std::size_t>(panel)], " panel opens");
  }
}

UIPanel* UIManager::Panel(PanelType panel) const {
  const int index = static_cast<int>(panel);
  // Before Setup the list is empty, so every type gives nullptr here.
  if (index < 0 || index >= static_cast<int>(m_panels.size())) return nullptr;
  return m_panels[static_cast<std::size_t>(index)].get();
}

PanelType UIManager::ActivePanel() const {
  // The null check matters: without it, an empty slot would match when no panel is active.
  for (std::size_t i = 0; i < m_panels.size(); ++i)
    if (m_activePanel && m_panels[i].get() == m_activePanel) return static_cast<PanelType>(i);
  return PanelType::None;
}

void UIManager::UpdateCoins(int count) {
  if (!m_activePanel) return;
  // Recorded only after the check above, so a balance that arrives with no panel open leaves
  // ShownCoins unchanged.
  m_shownCoins = count;
  m_activePanel->UpdateCoins(count);
}

Vec3 UIManager::CurrencyCoinPosition() const {
  return m_activePanel ? m_activePanel->CurrencyCoinPosition() : Vec3(0.0f);
}

Camera* UIManager::UICamera() const {
  const Canvas* canvas = GetComponent<Canvas>();
  return canvas ? canvas->UICamera() : nullptr;
}

void UIManager::PrepareLabels() {
  // The first call counts even if there are no panels yet, so it must come after Setup.
  if (m_labelsPrepared) return;
  m_labelsPrepared = true;
  std::vector<Text*> labels;
  for (const auto& panel : m_panels)
    if (panel) panel->Transform().GetComponentsInChildren(labels, true);
  for (Text* label : labels) label->PrepareAtlas();
}

// The first check keeps two null pointers, a missing in-game panel and no active one, from
// comparing as equal.
bool UIManager::GamePanelOpen() const { return m_gamePanel && m_activePanel == m_gamePanel; }

void UIManager::ShowHoldToFlip(bool show) {
  if (GamePanelOpen()) m_gamePanel->ShowHoldToFlip(show);
}

void UIManager::ShowLevelStart(bool show) {
  if (GamePanelOpen()) m_gamePanel->ShowLevelStart(show);
}

void UIManager::ShowPerfect(bool show) {
  if (GamePanelOpen()) m_gamePanel->ShowPerfect(show);
}

void UIManager::UpdateScore(int score) {
  if (GamePanelOpen()) m_gamePanel->UpdateScore(score);
}

void UIManager::UpdateLevelProgress(int level, float progressNormal) {
  if (GamePanelOpen()) m_gamePanel->UpdateLevelProgress(level, progressNormal);
}

void UIManager::UpdatePlayerPositions(std::span<Player* const> orderedPlayers) {
  if (GamePanelOpen()) m_gamePanel->UpdatePlayerPositions(orderedPlayers);
}

void UIManager::ShowPickupCoin(const Vec3& pos, const Vec3& up, float scale, bool /*isSuper*/) {
  if (GamePanelOpen()) m_gamePanel->ShowPickupCoin(pos, up, scale);
}

std::string UIManager::ShownText(std::string_view path) const {
  if (!m_activePanel || !m_activePanel->IsOpen()) return {};
  const Node* node = Extensions::FindIncludingInactive(&m_activePanel->Transform(), path);
  const Text* text = node ? node->GetComponent<Text>() : nullptr;
  return text ? text->GetText() : std::string();
}

void UIManager::Update() {
  if (!m_activePanel) return;
  m_activePanel->Tick();
  if (!m_activePanelIn) {
    // The panel's animator ran its coming in during the last frame's late update: that frame,
    // already drawn, showed the panel fully in. The app logs when it was drawn.
    const Animator* animator = m_activePanel->Transform().GetComponent<Animator>();
    // A panel still in a transition or in its default state is checked again next frame. One
    // without an animator counts as in at once.
    if (animator && (animator->IsInTransition() || animator->CurrentStateName() == animator->DefaultState)) return;
    m_activePanelIn = true;
    // Indexed by PanelType like m_panels, so a new panel type needs its text at the same position;
    // a type beyond the array is not reported.
    static constexpr const char* kIn[] = {"the Home panel is in", "the Game panel is in", "the GameOver panel is in",
                                          "the LevelComplete panel is in"};
    const auto type = static_cast<std::size_t>(ActivePanel());
    if (type >= std::size(kIn)) return;
    Log::Info("UI: ", kIn[type]);
    if (auto* launch = GetWorld().GetService<LaunchOptions>()) launch->NoteLastFrameShowed(kIn[type]);
  }
}

}  // namespace qw

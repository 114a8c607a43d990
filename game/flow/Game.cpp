#include "flow/Game.h"

#include <limits>

#include "audio/AudioSource.h"
#include "core/Log.h"
#include "flow/GameSettings.h"
#include "flow/Main.h"
#include "presentation/Extensions.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/World.h"
#include "ui/UIManager.h"

namespace qw {

void Game::Awake() {
  GetWorld().GetOperations().Register("Game.OnHomeButton", *this, [this] { OnHomeButton(); });
  GetWorld().GetOperations().Register("Game.PlayNextLevel", *this, [this] { PlayNextLevel(); });
}

void Game::Initialise() {
  m_levelFolder = Extensions::FindIncludingInactive(&GetNode(), "CurrentLevel");
  m_nextLevelFolder = Extensions::FindIncludingInactive(&GetNode(), "NextLevel");
  for (Node* folder : {m_levelFolder, m_nextLevelFolder}) {
    if (!folder) continue;
    while (folder->ChildCount() > 0) {
      Node& child = *folder->Child(0);
      child.SetParent(nullptr, false);
      child.Destroy();
    }
  }
}

void Game::Setup(qw::Main& main, int level, bool demoMode, int startScore) {
  m_main = &main;
  m_score = startScore;
  m_level = level;
  if (auto* music = GetComponent<AudioSource>()) music->Play();
  m_mode = demoMode ? GameMode::Demo : GameMode::LevelStart;
}

void Game::OnHomeButton() {
  if (m_main) m_main->OnGameOver(true);
}

void Game::PlayNextLevel() {
  if (!m_main) return;
  qw::PlayerData& data = m_main->PlayerData();
  // The stored record may hold anything: the top of the range stays there.
  if (data.LevelProgress() < std::numeric_limits<int>::max()) data.SetLevelProgress(data.LevelProgress() + 1);
  m_main->PlayGame();
}

void Game::OnAttractedCoinsCollected(int value) {
  if (m_main) m_main->AddCoins(value);
}

void Game::OnPerfectCurve() {
  if (m_main && m_main->UIManager()) m_main->UIManager()->ShowPerfect(true);
}

void Game::PlaySound(SoundFXType sound) {
  const GameSettings& settings = GameSettings::Instance(GetWorld());
  const int index = static_cast<int>(sound);
  if (index < 0 || index >= static_cast<int>(settings.SoundFX.size()) ||
      !settings.SoundFX[static_cast<std::size_t>(index)])
    return;
  Camera* camera = RenderScene::Of(GetWorld()).MainCamera();
  AudioSource* source = camera ? camera->GetComponent<AudioSource>() : nullptr;
  if (source) source->PlayOneShot(*settings.SoundFX[static_cast<std::size_t>(index)]);
}

}  // namespace qw

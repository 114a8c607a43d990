/*
 * Runs races on a pair of levels, the one being raced and the one after it. Initialise has to come
 * before Setup, because the levels are built into the folders it finds. Setup brings pools,
 * levels, racers and the racer list into a fresh state and then enters a mode; Update carries the
 * countdown over into play. LateUpdate ranks the racers, and the rank it stores on the user's
 * racer later decides the finishing bonus. UI, camera, level and pools can each be absent, so the
 * code tests them before use.
 */
#include "flow/Game.h"

#include <algorithm>
#include <limits>

#include "audio/AudioSource.h"
#include "core/Log.h"
#include "core/Random.h"
#include "flow/GameSettings.h"
#include "flow/Main.h"
#include "level/Level.h"
#include "level/Pickup.h"
#include "players/AIPlayer.h"
#include "players/HumanPlayer.h"
#include "presentation/CameraManager.h"
#include "presentation/Extensions.h"
#include "presentation/FlipBonus.h"
#include "presentation/ParticleEffect.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/World.h"
#include "track/Track.h"
#include "ui/UIManager.h"

namespace qw {

Game::Game() = default;
Game::~Game() = default;

void Game::Awake() {
  GetWorld().GetOperations().Register("Game.OnHomeButton", *this, [this] { OnHomeButton(); });
  GetWorld().GetOperations().Register("Game.PlayNextLevel", *this, [this] { PlayNextLevel(); });
}

qw::Player* Game::Player() const { return m_player.Get(); }
qw::Level* Game::Level() const { return m_level.Get(); }
qw::Level* Game::NextLevel() const { return m_nextLevel.Get(); }

// Gives null until Setup has stored m_main, so callers test the result.
UIManager* Game::Ui() const { return m_main ? m_main->UIManager() : nullptr; }

bool Game::IsShowingBonusEffect() const { return m_bonusEffects && !m_bonusEffects->ActiveObjects.empty(); }

void Game::Initialise() {
  m_levelFolder = Extensions::FindIncludingInactive(&GetNode(), "CurrentLevel");
  m_nextLevelFolder = Extensions::FindIncludingInactive(&GetNode(), "NextLevel");
  for (Node* folder : {m_levelFolder.Get(), m_nextLevelFolder.Get()}) {
    if (!folder) continue;
    // Unparenting takes the child out of the folder at once, so the loop ends without depending on
    // when Destroy removes the node.
    while (folder->ChildCount() > 0) {
      Node& child = *folder->Child(0);
      child.SetParent(nullptr, false);
      child.Destroy();
    }
  }
}

// The order matters: pools are reset before racers are drawn from them, the level exists before
// CreateAIPlayers reads its racer count and start line, and the mode changes only when everything
// it touches is in place.
void Game::Setup(qw::Main& main, int level, bool demoMode, int startScore) {
  const GameSettings& settings = GameSettings::Instance(GetWorld());
  m_main = &main;
  m_score = startScore;
  m_levelNumber = level;
  if (auto* music = GetComponent<AudioSource>()) music->Play();
  // Cleared first, so that a run without a main camera does not go on using the one from an
  // earlier Setup.
  m_cameraManager = nullptr;
  if (Camera* camera = RenderScene::Of(GetWorld()).MainCamera())
    m_cameraManager = camera->GetComponent<CameraManager>();
  SetupPools();
  BuildLevels(level);

  // The user's racer is made once and survives later calls; only its Setup below runs again for
  // each level.
  if (!m_player && settings.Player.Template) {
    Node& node = GetWorld().Instantiate(*settings.Player.Template);
    node.SetParent(&GetNode(), false);
    node.SetName("Player");
    m_player = node.GetComponent<qw::Player>();
    if (!m_player) Log::Error("Game: the racer template \"", settings.Player.Template.Path(), "\" has no racer");
    // Smoke puffs and flip bonus labels hang on the user's racer while they play.
    node.ReserveChildren(node.ChildCount() +
                         static_cast<std::size_t>(settings.MaxSmokePuffs + settings.MaxBonusEffects));
  }
  // Everyone starts with boat model 0. Colour 0 belongs to the user, which is why CreateAIPlayers
  // leaves it out of its draw.
  const Node* boat = settings.BoatModels.empty() ? nullptr : settings.BoatModels[0].Get();
  const RGBA userColor = settings.PlayerColors.empty() ? RGBA(1, 1, 1, 1) : settings.PlayerColors[0];
  if (qw::Player* player = m_player.Get()) {
    player->Setup(*this, boat, userColor, 0, 0);
    // A perfect curve upgrades the user's boat during the race: its copy is made now.
    if (settings.BoatModels.size() > 1) player->PrepareBoat(settings.BoatModels[1].Get());
  }
  CreateAIPlayers();

  // The list holds plain pointers and the pool reset above has changed who is racing, so it is
  // rebuilt from nothing once the computer racers are out of their pool.
  m_orderedPlayers.clear();
  if (m_player) m_orderedPlayers.push_back(m_player.Get());
  if (m_aiPlayers)
    for (const Ref<Node>& racer : m_aiPlayers->ActiveObjects)
      if (racer)
        if (qw::Player* p = racer->GetComponent<qw::Player>()) m_orderedPlayers.push_back(p);

  if (UIManager* ui = Ui()) {
    ui->ShowPerfect(false);
    ui->UpdateCoins(main.PlayerData().Coins());
    if (!demoMode) ui->PrepareLabels();  // before the race can end and open its panels
  }
  ChangeMode(demoMode ? GameMode::Demo : GameMode::LevelStart);
  if (CameraManager* camera = m_cameraManager.Get()) camera->TrackPlayer(m_player.Get(), true);
}

// The first call makes the pools and later calls only reset them. A pool that could not be made
// the first time stays null and is not tried again, so its error is logged once and no second
// parent node appears.
void Game::SetupPools() {
  const GameSettings& settings = GameSettings::Instance(GetWorld());
  const bool first = !m_poolsMade;
  m_poolsMade = true;
  const auto make = [this, first](std::unique_ptr<ObjectPool>& pool, const char* name,
                                  const TemplateRef& objectTemplate, int count) {
    if (pool) {
      pool->Reset();
      return;
    }
    if (!first) return;
    Node& parent = GetWorld().CreateNode(name, &GetNode());
    // A missing template is an error only if objects were wanted; with a count of 0 the pool is
    // quietly left null.
    if (!objectTemplate) {
      if (count > 0) Log::Error("Game: no template for the pool \"", name, "\"");
      return;
    }
    pool = std::make_unique<ObjectPool>(name, *objectTemplate, parent, count);
  };
  make(m_aiPlayers, "AIPlayers", settings.AIPlayerTemplate, settings.MaxAIPlayers);
  make(m_smokePuffs, "SmokePuffs", settings.SmokePuffTemplate, settings.MaxSmokePuffs);
  make(m_bonusEffects, "BonusEffects", settings.BonusEffectTemplate, settings.MaxBonusEffects);
}

// The pools are handed over before the node is destroyed, while the level that holds them still
// exists.
void Game::DiscardLevel(qw::Level* level) {
  if (!level) return;
  level->Destroy();
  level->HandOverPools();  // the levels set up next take them
  Node& node = level->GetNode();
  node.SetParent(nullptr, false);
  node.Destroy();
}

// Returns null after logging when the list has no usable entry or the scene's root has no Level,
// so callers must accept a missing level.
qw::Level* Game::BuildLevel(int index, Node& folder, qw::Level* previous) {
  const LevelDetails* details = GameSettings::Instance(GetWorld()).LevelFor(index);
  if (!details || !details->SceneTemplate) {
    Log::Error("Game: no level scene for level ", index);
    return nullptr;
  }
  Node& node = GetWorld().Instantiate(*details->SceneTemplate);
  qw::Level* level = node.GetComponent<qw::Level>();
  node.SetParent(&folder, false);
  node.SetName(details->SceneTemplate->Name());
  if (!level) {
    Log::Error("Game: the level scene \"", details->SceneTemplate.Path(), "\" has no Level");
    return nullptr;
  }
  level->Setup(index, this, previous);
  return level;
}

// Both old levels go before either new one is built, so that their pools are free to be taken
// over. The level that was next is not promoted but built again: going on from level 4 to 5
// discards both and makes 5 and 6 from their templates.
void Game::BuildLevels(int index) {
  DiscardLevel(m_level.Get());
  m_level = nullptr;
  if (Node* folder = m_nextLevelFolder.Get(); folder && folder->ChildCount() > 0)
    DiscardLevel(folder->Child(0)->GetComponent<qw::Level>());
  m_nextLevel = nullptr;
  Node* current = m_levelFolder.Get();
  Node* next = m_nextLevelFolder.Get();
  if (!current || !next) {
    Log::Error("Game: no \"CurrentLevel\" or \"NextLevel\" folder below \"", GetNode().Path(), "\"");
    return;
  }
  // The current level comes first because the next one receives it as its predecessor. Only the
  // current level is activated here.
  m_level = BuildLevel(index, *current, nullptr);
  if (qw::Level* level = m_level.Get()) level->SetActive(true);
  // The top of the int range stays there rather than wrapping to a negative level.
  const int nextIndex = index < std::numeric_limits<int>::max() ? index + 1 : index;
  m_nextLevel = BuildLevel(nextIndex, *next, m_level.Get());
}

// Places as many computer racers as the level asks for, limited by the pool and by the colours
// left after the user's. With six colours, a level asking for seven gets five: the loop stops at i
// = 5 and reports 7 - 5 = 2 left out.
void Game::CreateAIPlayers() {
  const GameSettings& settings = GameSettings::Instance(GetWorld());
  qw::Level* level = m_level.Get();
  if (!level || !m_aiPlayers) return;
  m_colors.assign(settings.PlayerColors.begin(), settings.PlayerColors.end());
  if (!m_colors.empty()) m_colors.erase(m_colors.begin());
  const Node* boat = settings.BoatModels.empty() ? nullptr : settings.BoatModels[0].Get();
  const int count = level->AIPlayerCount();
  Random& random = GetWorld().GetRandom();
  int skipped = 0;
  for (int i = 0; i < count; ++i) {
    if (m_colors.empty()) {
      skipped = count - i;
      break;
    }
    Node* node = m_aiPlayers->AllocateObject();
    if (!node) {
      skipped = count - i;
      break;
    }
    // The pick indexes m_colors, so it must stay below the size. Erasing the entry afterwards
    // keeps two racers from drawing the same one.
    const int pick = random.Range(0, static_cast<int>(m_colors.size()));
    const RGBA color = m_colors[static_cast<std::size_t>(pick)];
    m_colors.erase(m_colors.begin() + pick);
    qw::Player* racer = node->GetComponent<qw::Player>();
    if (!racer) {
      Log::Error("Game: the computer racer template has no racer");
      m_aiPlayers->FreeObject(*node);
      return;
    }
    // Racers line up one unit apart behind the start line, on alternating sides. With the line at
    // 20 they stand at 19, 18 and 17, with offsets -0.5, 0.5 and -0.5.
    racer->Setup(*this, boat, color, level->StartLineDist() - static_cast<float>(i + 1), i % 2 == 0 ? -0.5f : 0.5f);
  }
  // The loop tests the colours before the pool, so an empty m_colors here means that the colours
  // ran out, and otherwise it was the pool.
  if (skipped > 0)
    Log::Error("Level ", level->Index(), " asks for ", count, " computer racers; ", skipped, " left out (",
               m_colors.empty() ? "no racer colours left" : "the pool \"AIPlayers\" is empty", ")");
}

// m_mode is written last, so code called from a case still sees the old mode through Mode(). Demo
// has no case of its own and only changes m_mode.
void Game::ChangeMode(GameMode mode) {
  UIManager* ui = Ui();
  CameraManager* camera = m_cameraManager.Get();
  qw::Level* level = m_level.Get();
  switch (mode) {
    case GameMode::LevelStart:
      if (camera) camera->StopLooking();
      if (level) level->OnLevelStart();
      if (ui) {
        ui->ShowPanel(PanelType::Game);
        ui->ShowPerfect(false);
        ui->ShowLevelStart(true);
      }
      // Seconds, counted down by Update.
      m_levelStartTime = 3;
      break;
    case GameMode::GamePlay:
      if (ui) {
        ui->ShowPanel(PanelType::Game);
        ui->ShowPerfect(false);
        ui->ShowLevelStart(false);
      }
      break;
    case GameMode::LevelComplete: {
      if (camera && level) camera->LookAt(level->LevelEndFocalPoint(), 0.5f);
      if (level) level->OnLevelComplete();
      if (camera) camera->TrackPlayer(nullptr, false);
      // This is the rank from the latest LateUpdate, counted from 0. With bonuses of 100, 50 and
      // 25, position 2 earns 25.
      const int position = m_player ? m_player->Position : 0;
      const int bonus = GameSettings::Instance(GetWorld()).PositionBonus(position);
      if (m_main) m_main->AddCoins(bonus);
      if (ui && m_main) {
        // The coin total is read after AddCoins has been called, while the bonus is passed
        // separately for the panel.
        LevelCompletePanelInitialiser complete(m_main->PlayerData().Coins(), bonus, position);
        ui->ShowPanel(PanelType::LevelComplete, &complete);
      }
      break;
    }
    default: break;
  }
  m_mode = mode;
}

// The countdown runs even without a UI; only the score and progress display below needs one.
void Game::Update() {
  if (m_mode == GameMode::LevelStart) {
    m_levelStartTime -= GetTime().DeltaTime();
    if (m_levelStartTime <= 0) ChangeMode(GameMode::GamePlay);
  }
  UIManager* ui = Ui();
  if (!ui || !m_main) return;
  ui->UpdateScore(m_score);
  const qw::Level* level = m_level.Get();
  const Track* track = level ? level->Track() : nullptr;
  const float length = track ? track->TrackLength : 0.0f;
  const float travelled = m_player ? m_player->TravelDist : 0.0f;
  // The share of the track covered, held to 0..1: 150 of 600 gives 0.25, and 610 of 600 gives 1. A
  // missing or zero-length track gives 0 and avoids a division by zero.
  const float fraction = length > 0 ? std::clamp(travelled, 0.0f, length) / length : 0.0f;
  ui->UpdateLevelProgress(m_main->PlayerData().LevelProgress(), fraction);
}

// Ranking waits for the late step so that it follows this component's Update. Racers at exactly
// the same distance have no fixed order, since std::sort does not keep ties in place.
void Game::LateUpdate() {
  std::sort(m_orderedPlayers.begin(), m_orderedPlayers.end(),
            [](const qw::Player* a, const qw::Player* b) { return a->TravelDist > b->TravelDist; });
  if (UIManager* ui = Ui()) ui->UpdatePlayerPositions(m_orderedPlayers);
  for (std::size_t i = 0; i < m_orderedPlayers.size(); ++i) {
    m_orderedPlayers[i]->Position = static_cast<int>(i);
    m_orderedPlayers[i]->ShowCrown(i == 0);
  }
}

void Game::OnHomeButton() {
  if (m_main) m_main->OnGameOver(true);
}

// The level comes from the stored progress, not from m_levelNumber, so a run started on another
// level still continues from the record.
void Game::PlayNextLevel() {
  if (!m_main) return;
  qw::PlayerData& data = m_main->PlayerData();
  // The stored record may hold anything: the top of the range stays there.
  if (data.LevelProgress() < std::numeric_limits<int>::max()) data.SetLevelProgress(data.LevelProgress() + 1);
  Setup(*m_main, data.LevelProgress(), false, m_score);
}

// The mode change pays the finishing bonus on every call, so one finish must raise this event just
// once.
void Game::OnLevelComplete() {
  if (m_main) m_main->AdvanceAdsTurn();
  ChangeMode(GameMode::LevelComplete);
}

// Only the user's own racer, and only if it is a HumanPlayer, ends the run; the deaths of computer
// racers are ignored here.
void Game::OnPlayerDeath(qw::Player& player) {
  if (&player == m_player.Get() && dynamic_cast<HumanPlayer*>(&player) && m_main) m_main->OnGameOver(false);
}

// No coins are added at this point: they are credited through OnAttractedCoinsCollected. The level
// hears of every pickup, including types logged as not handled.
void Game::OnPickupCollision(Pickup& pickup) {
  if (pickup.Type() == PickupType::CoinPickup) {
    if (UIManager* ui = Ui()) {
      const Node& node = pickup.GetNode();
      ui->ShowPickupCoin(node.Position(), node.Up(), 1, false);
    }
    PlaySound(SoundFXType::Coin);
  } else {
    Log::Error("OnPickupCollision did not handle type ", EnumName(pickup.Type()));
  }
  if (qw::Level* level = m_level.Get()) level->OnPickupCollected(pickup);
}

void Game::OnAttractedCoinsCollected(int value) {
  if (m_main) m_main->AddCoins(value);
}

// Model 1 is the upgrade that Setup prepared. The message appears even when there is no such
// model.
void Game::OnPerfectCurve() {
  const GameSettings& settings = GameSettings::Instance(GetWorld());
  if (qw::Player* player = m_player.Get(); player && settings.BoatModels.size() > 1)
    player->UpgradeBoat(settings.BoatModels[1].Get());
  if (UIManager* ui = Ui()) ui->ShowPerfect(true);
}

void Game::ApplyFlipBonus(const Vec3&, int flipCount) {
  const GameSettings& settings = GameSettings::Instance(GetWorld());
  // Multiplied in the wider type and then clamped, so that a large product cannot overflow int.
  // Three flips at a base score of 5 give 15 coins.
  const long long award = static_cast<long long>(flipCount) * settings.FlipBonusBaseScore;
  const int coins =
      static_cast<int>(std::clamp<long long>(award, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  // The label is optional: with the pool empty or missing, the coins and the sound still follow. A
  // label that cannot be set up goes straight back to the pool.
  if (Node* label = m_bonusEffects ? m_bonusEffects->AllocateObject() : nullptr) {
    if (FlipBonus* bonus = label->GetComponent<FlipBonus>(); bonus && m_player)
      bonus->Setup(*m_player, coins, flipCount, *m_bonusEffects);
    else
      m_bonusEffects->FreeObject(*label);
  }
  if (m_main) m_main->AddCoins(coins);
  PlaySound(SoundFXType::Flip);
}

void Game::ShowHoldFlip() { ShowHoldFlipForTime(1); }

void Game::ShowHoldFlipForTime(float seconds) {
  if (UIManager* ui = Ui()) ui->ShowHoldToFlip(true);
  GetWorld().GetTime().SetTimeScale(0);
  // The wait has to count real time, because game time stands still at scale 0 and the routine
  // would never come round to restore it. The hint is recorded as shown only when the pause ends.
  StartRoutine(seconds, TimeBase::Real, [this] {
    if (m_main) m_main->PlayerData().SetShownHoldFlip(true);
    GetWorld().GetTime().SetTimeScale(1);
    if (UIManager* ui = Ui()) ui->ShowHoldToFlip(false);
  });
}

// A puff is decoration, so it is dropped silently when the pool has none to give.
void Game::ShowSmokePuff(const Vec3& pos, float scale, bool showStars) {
  Node* puff = m_smokePuffs ? m_smokePuffs->AllocateObject() : nullptr;
  if (!puff) return;
  ParticleEffect* effect = puff->GetComponent<ParticleEffect>();
  if (!effect) {
    m_smokePuffs->FreeObject(*puff);
    return;
  }
  if (qw::Player* player = m_player.Get()) {
    puff->SetParent(&player->GetNode(), false);
    puff->SetLocalPosition(Vec3(0, 0, 0));
  }
  // The callback keeps the pool's plain address. That holds across levels because SetupPools
  // resets an existing pool instead of replacing it.
  ObjectPool* pool = m_smokePuffs.get();
  effect->Setup(pos, scale, showStars, [pool](Node& node) { pool->FreeObject(node); });
}

// The enum value is the index into SoundFX; a value beyond the list or an empty entry plays
// nothing. The clip goes through the main camera's source, apart from the music source on this
// component's own node.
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

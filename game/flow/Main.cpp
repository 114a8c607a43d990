#include "flow/Main.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <string>

#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "flow/Game.h"
#include "flow/GameSettings.h"
#include "prefs/PreferenceStore.h"
#include "scene/LaunchOptions.h"
#include "scene/Resources.h"
#include "scene/World.h"
#include "services/InterstitialAd.h"
#include "services/Services.h"
#include "ui/UIManager.h"

namespace qw {

Main::Main() = default;
Main::~Main() = default;

void Main::Awake() {
  World& world = GetWorld();
  world.GetOperations().Register("Main.PlayGame", *this, [this] { PlayGame(); });
  world.GetOperations().Register("Main.ShowHomScreen", *this, [this] { ShowHomScreen(); });
  Services& services = Services::Of(world);

  // 1. Social analytics: the activation is reported once the service is ready.
  SocialAnalytics& social = services.Social();
  if (social.IsInitialized())
    social.ActivateApp();
  else
    social.Init([&social] { social.ActivateApp(); });

  // 2. Install attribution, with the keys of the settings asset.
  const GameSettings& settings = GameSettings::Instance(world);
  services.Attribution().SetDevKey(settings.AttributionDevKey);
  services.Attribution().SetAppId(settings.ItunesAppID);
  services.Attribution().TrackAppLaunch();

  // 3. Objects placed in the scene for testing stay out of the game.
  if (Node* testObjects = world.Find("TestObjects")) testObjects->SetActive(false);

  // 4.-6. Progression analytics, the stored record and the master volume it asks for.
  services.Progression().Initialize();
  m_playerData = std::make_unique<qw::PlayerData>(PreferenceStore::Of(world));
  // The adverts' turn counter is kept from the start, so the first level's end adds no key during play.
  if (PreferenceStore& store = PreferenceStore::Of(world); !store.HasKey(AdsTurnKey)) store.SetInt(AdsTurnKey, 0);
  AudioSystem::Of(world).SetMasterVolume(m_playerData->SoundOn() ? 1.0f : 0.0f);

  // 7.-9. The UI, the game flow, and a demo run behind the home panel.
  m_uiManager = GetNode().GetComponentInChildren<qw::UIManager>(true);
  if (m_uiManager)
    m_uiManager->Setup(*this);
  else
    Log::Error("Main: no UIManager below \"", GetNode().Path(), "\"");
  m_game = GetNode().GetComponentInChildren<qw::Game>(true);
  if (m_game)
    m_game->Initialise();
  else
    Log::Error("Main: no Game below \"", GetNode().Path(), "\"");
  if (!StartRaceFromLaunch()) StartGame(true);
  AddAutoplayFromLaunch();
}

void Main::AddAutoplayFromLaunch() {
  World& world = GetWorld();
  const LaunchOptions* launch = world.GetService<LaunchOptions>();
  if (!launch || !world.GetResources()) return;
  const bool sloppy = launch->Find(kSloppyAutoplayFlag) != nullptr;
  if (!sloppy && !launch->Find(kAutoplayFlag)) return;
  // A template that does not load is logged naming the file, and the game is there to play by hand.
  if (const Node* bot = world.GetResources()->TryLoadTemplate(sloppy ? kSloppyAutoplayTemplate : kAutoplayTemplate))
    world.Instantiate(*bot, &GetNode());
}

bool Main::StartRaceFromLaunch() {
  LaunchOptions* launch = GetWorld().GetService<LaunchOptions>();
  const std::string* value = launch ? launch->Find(kRaceFlag) : nullptr;
  if (!value) return false;
  int level = 0;
  const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), level);
  if (error != std::errc() || end != value->data() + value->size() || level < 0) {
    Log::Error(kRaceFlag, " needs a level number, 0 or more (not \"", *value, "\")");
    launch->RequestQuit(2);
    return false;
  }
  if (m_uiManager) m_uiManager->ShowPanel(PanelType::Game);
  if (m_game) m_game->Setup(*this, level, false, 0);
  return true;
}

void Main::Start() { Services::Of(GetWorld()).Progression().OnAppStarted(); }

void Main::Update() {
  // Real time, so progress is also kept while the game stands still for the hint.
  m_sinceTick += GetTime().UnscaledDeltaTime();
  if (m_sinceTick < 1.0f) return;
  m_sinceTick = 0;
  m_playerData->Tick();
}

void Main::PlayGame() { StartGame(false); }
void Main::ShowHomScreen() { StartGame(true); }

void Main::StartGame(bool demoMode) {
  if (m_uiManager) {
    if (demoMode) {
      HomePanelInitialiser home(m_playerData->BestScore());
      m_uiManager->ShowPanel(PanelType::Home, &home);
    } else {
      m_uiManager->ShowPanel(PanelType::Game);
    }
  }
  if (!demoMode) Services::Of(GetWorld()).Progression().AddProgressionEvent(ProgressionStatus::Start, "game", -1);
  if (m_game) m_game->Setup(*this, m_playerData->LevelProgress(), demoMode, 0);
}

void Main::AddCoins(int amount) {
  qw::PlayerData& data = *m_playerData;
  // The balance comes from the stored record, which may hold anything: it stops at the int range.
  const long long coins = static_cast<long long>(data.Coins()) + amount;
  data.SetCoins(
      static_cast<int>(std::clamp<long long>(coins, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
  if (data.Coins() > data.BestScore()) data.SetBestScore(data.Coins());
  if (m_uiManager) m_uiManager->UpdateCoins(data.Coins());
}

void Main::AdvanceAdsTurn() {
  PreferenceStore& store = PreferenceStore::Of(GetWorld());
  // A stored turn at the top of the range stays there (only "second or later" matters).
  const int stored = store.GetInt(AdsTurnKey, 0);
  const int turn = stored < std::numeric_limits<int>::max() ? stored + 1 : stored;
  store.SetInt(AdsTurnKey, turn);
  if (turn < 2) return;
  if (auto* ad = GetWorld().FindComponent<InterstitialAd>())
    ad->ShowInterstitial();
  else
    Log::Warning("Main: an advert is due but the scene has no InterstitialAd");
}

void Main::OnGameOver(bool quit) {
  AdvanceAdsTurn();
  const int score = m_game ? m_game->Score() : 0;
  if (score > m_playerData->BestScore()) m_playerData->SetBestScore(score);
  if (quit) {
    StartGame(true);
  } else if (m_uiManager) {
    GameOverPanelInitialiser over(score, m_playerData->BestScore());
    m_uiManager->ShowPanel(PanelType::GameOver, &over);
  }
  Services::Of(GetWorld()).Progression().AddProgressionEvent(ProgressionStatus::Complete, "game", score);
}

void Main::OnApplicationPause(bool) { m_playerData->Serialize(); }

void Main::OnDestroy() {
  // Coins still flying to the counter at quit are credited as the scene closes, after the quit-time
  // write; the store outlives the scene, so they are written here.
  if (m_playerData) m_playerData->Tick();
}

void Main::OnApplicationQuit() {
  Services& services = Services::Of(GetWorld());
  services.Progression().OnAppEnded();
  m_playerData->Serialize();
  services.Social().LogAppEvent(
      SocialAnalytics::kEventLevelAchieved, std::nullopt,
      {{std::string(SocialAnalytics::kParameterLevel), std::to_string(m_playerData->LevelProgress())}});
}

}  // namespace qw

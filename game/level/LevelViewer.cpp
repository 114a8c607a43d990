/*
 * Builds two consecutive levels, checks what they placed and flies a camera along their tracks.
 * Start works in a fixed order: it reads the level number, checks the level list, builds both
 * levels, activates and checks each one, then asks to quit if needed and places the camera.
 * Problems found on the way add up in m_problems, which decides the exit status. After that Update
 * advances m_dist along the current level's track and switches between the two levels at its end.
 */
#include "level/LevelViewer.h"

#include <charconv>

#include "core/Log.h"
#include "core/Text.h"
#include "flow/GameSettings.h"
#include "level/Level.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/LaunchOptions.h"
#include "scene/Node.h"
#include "scene/Resources.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackViewer.h"

namespace qw {

// The whole text must be consumed: "3x" stops at the x and is refused, as are an empty text and a
// number too large for int. A minus sign does parse, hence the separate test for negatives. On
// failure level keeps its old value.
bool LevelViewer::ParseLevelNumber(const std::string& text, int& level, std::string& why) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || value < 0) {
    why = "--view-level needs a level number from 0 up, got \"" + text + "\"";
    return false;
  }
  level = value;
  return true;
}

void LevelViewer::Start() {
  World& world = GetWorld();
  auto* launch = world.GetService<LaunchOptions>();
  if (launch) {
    if (const std::string* given = launch->Find("--view-level")) {
      std::string why;
      if (!ParseLevelNumber(*given, LevelNumber, why)) {
        Log::Error(why);
        ++m_problems;
        // Status 2 sets a bad argument apart from status 1, which reports problems in the content.
        // Returning here leaves both level slots empty, so Update has nothing to fly along.
        launch->RequestQuit(2);
        return;
      }
    }
  }
  Resources* resources = world.GetResources();
  m_settingsFile = resources ? resources->DisplayName(GameSettings::kAssetPath, ".json") : "GameSettings";
  const GameSettings& settings = GameSettings::Instance(world);
  std::string field;
  // A fault in the list is logged and counted but does not stop the run, so whatever can be built
  // is still checked.
  if (const std::string problem = settings.CheckLevels(field); !problem.empty()) {
    Log::Error(m_settingsFile, ": component \"GameSettings\", field \"", field, "\": ", problem);
    ++m_problems;
  }
  if (!settings.Levels.empty()) {
    Level* first = Build(LevelNumber, nullptr);
    // Comes after the first build because Level::Setup places this level from the end of the
    // previous one's track.
    Build(LevelNumber + 1, first);
    for (const auto& level : m_levels)
      if (Level* l = level.Get()) {
        // Activation places the content and fills in the shortfall counts that CheckLevel reads,
        // so it has to come first.
        l->SetActive(true);
        CheckLevel(*l);
      }
  }
  Log::Info("Levels ", LevelNumber, " and ", LevelNumber + 1, ": ",
            m_problems == 0 ? "no problems" : Strings::FormatInt(m_problems) + " problems");
  // Problems end the run even with a window open; a run without problems ends by itself only when
  // headless.
  if (launch && (m_problems > 0 || launch->Headless)) launch->RequestQuit(m_problems > 0 ? 1 : 0);
  m_current = 0;
  m_dist = 0;
  if (const Level* l = ViewedLevel(0)) m_dist = l->StartLineDist();
  PlaceCamera();
}

Level* LevelViewer::Build(int levelNumber, Level* previous) {
  const std::size_t slot = previous ? 1 : 0;
  const LevelDetails* details = GameSettings::Instance(GetWorld()).LevelFor(levelNumber);
  if (!details || !details->SceneTemplate) return nullptr;  // named by the level-list check
  Node& node = GetWorld().Instantiate(*details->SceneTemplate, &GetNode());
  Level* level = node.GetComponent<Level>();
  if (!level) return nullptr;  // named by the level-list check
  level->Setup(levelNumber, nullptr, previous);
  // Stored only after Setup, so a filled slot holds a level that has been set up.
  m_levels[slot] = level;
  return level;
}

void LevelViewer::CheckLevel(const Level& level) {
  const LevelDetails* details = level.Details();
  const Track* track = level.Track();
  Resources* resources = GetWorld().GetResources();
  if (!track || !details) {
    Log::Error(m_settingsFile, ": level ", level.Index(), " has no track");
    ++m_problems;
    return;
  }
  const std::string trackFile =
      resources ? resources->DisplayName(details->TrackTemplate.Path(), ".json") : details->TrackTemplate.Path();
  m_problems += TrackViewer::CheckLayout(*track, trackFile);
  const TrackDetails& data = track->TrackData;
  for (std::size_t i = 0; i < data.Props.size(); ++i) {
    const PropType type = data.Props[i].Type;
    // These are the types Level::CreateProps handles, so the two lists must change together. Posts
    // are absent because they come from PoleCount, not from entries in Props.
    if (type == PropType::JumpRamp || type == PropType::HighJumpRamp || type == PropType::StaticJumpRamp ||
        type == PropType::LevelJumpRamp)
      continue;
    Log::Error(trackFile, ": component \"Track\", field \"TrackData.Props[", i, "].Type\": ", EnumName(type),
               " is not a prop the level places");
    ++m_problems;
  }
  struct Pool {
    const ObjectPool* pool;
    const char* templateField;
    const char* sizeField;
    int size;
    int most;  // the most this level can ever place at once
    int missing;
  };
  const GameSettings& settings = GameSettings::Instance(GetWorld());
  const Level::Shortfall& shortfall = level.ContentShortfall();
  const int coins =
      Level::MostCoins(data.StartLineDist, track->TrackLength, level.CoinIntervalRange, level.CoinCountRange);
  const Pool pools[] = {
      {level.PropPool(), "PropsTemplate", "MaxProps", settings.MaxProps, Level::MostProps(data), shortfall.Props},
      {level.EnemyPool(), "EnemiesTemplate", "MaxEnemies", settings.MaxEnemies, Level::MostEnemies(data, level.Index()),
       shortfall.Enemies},
      {level.PickupPool(), "PickupsTemplate", "MaxPickups", settings.MaxPickups, coins, shortfall.Pickups}};
  // Compares the worst case as well as what happened this time, since coin rows are random and may
  // fit by luck. A pool of 100 with a possible 120 is reported even if nothing was missing now.
  for (const Pool& p : pools) {
    if (!p.pool) {
      Log::Error(m_settingsFile, ": component \"GameSettings\", field \"", p.templateField,
                 "\": no template, so level ", level.Index(), " has none of that content");
      ++m_problems;
    } else if (p.missing > 0 || p.most > p.size) {
      Log::Error(m_settingsFile, ": component \"GameSettings\", field \"", p.sizeField, "\": ", p.size,
                 " is too few for level ", level.Index(), ", which can place ", p.most,
                 p.missing > 0 ? " (" + std::to_string(p.missing) + " did not fit now)" : std::string());
      ++m_problems;
    }
  }
}

void LevelViewer::Update() {
  const Level* level = ViewedLevel(m_current);
  const Track* track = level ? level->Track() : nullptr;
  // Written as a negated comparison so that a NaN length is turned away along with zero and
  // negative ones.
  if (!track || !(track->TrackLength > 0)) return;
  m_dist += Speed * GetTime().DeltaTime();
  if (m_dist > track->TrackLength) {
    // On along the next level, and round again from the first one after the second.
    const int next = (m_current + 1) % 2;
    const Level* following = ViewedLevel(next);
    // Stays on the current level when the other has no track, which then starts over from its
    // start line. Either way the chosen level exists, so the next line can use it without a test.
    m_current = following && following->Track() ? next : m_current;
    m_dist = ViewedLevel(m_current)->StartLineDist();
  }
  PlaceCamera();
}

// Does nothing without a track or a main camera, so Start can call it even when no level was
// built.
void LevelViewer::PlaceCamera() {
  const Level* level = ViewedLevel(m_current);
  const Track* track = level ? level->Track() : nullptr;
  Camera* camera = RenderScene::Of(GetWorld()).MainCamera();
  if (track && camera) TrackViewer::PlaceCameraOn(*track, m_dist, Behind, Height, LookAhead, camera->GetNode());
}

}  // namespace qw

/*
 * Checks the tuned values and hands them out. LoadForStartUp examines the stored template and
 * throws on problems that would stop play, while Instance makes a copy for a world, keeps it for
 * later calls and falls back to defaults instead of failing on an AssetError. The Check functions
 * that return text share one convention: field is set before each test, so a returned problem
 * always belongs to the field named, and success returns an empty text with field cleared.
 */
#include "flow/GameSettings.h"

#include <utility>

#include "core/Log.h"
#include "level/Level.h"
#include "physics/MeshCollider.h"
#include "players/AIPlayer.h"
#include "players/Boat.h"
#include "players/HumanPlayer.h"
#include "presentation/Extensions.h"
#include "scene/Resources.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackCurve.h"
#include "track/TrackCurveSegment.h"

namespace qw {

// The two statics are set together and remember one world at a time; a call for a different world
// replaces them.
Ref<GameSettings> GameSettings::ms_settings;
World* GameSettings::ms_world = nullptr;

// The Check functions spell their field names the same way, so a renamed field has to change there
// too or the messages will point to a name the record lacks.
void GameSettings::VisitFields(FieldVisitor& v) {
  v("ItunesAppID", ItunesAppID);
  v("AttributionDevKey", AttributionDevKey);
  v("FlipBonusBaseScore", FlipBonusBaseScore);
  v("PositionBonuses", PositionBonuses);
  v("SoundFX", SoundFX);
  v("SoundOn", SoundOn);
  v("SoundOff", SoundOff);
  v("HapticOn", HapticOn);
  v("HapticOff", HapticOff);
  v("WaterMaterial", WaterMaterial);
  v("StructureMaterial", StructureMaterial);
  v("ChequerTexture", ChequerTexture);
  v("BoatModels", BoatModels);
  v("MaxTrackDecals", MaxTrackDecals);
  v("TrackDecalsTemplate", TrackDecalsTemplate);
  v("MaxAIPlayers", MaxAIPlayers);
  v("AIPlayerTemplate", AIPlayerTemplate);
  v("MaxSmokePuffs", MaxSmokePuffs);
  v("SmokePuffTemplate", SmokePuffTemplate);
  v("MaxBonusEffects", MaxBonusEffects);
  v("BonusEffectTemplate", BonusEffectTemplate);
  v("MaxProps", MaxProps);
  v("PropsTemplate", PropsTemplate);
  v("MaxEnemies", MaxEnemies);
  v("EnemiesTemplate", EnemiesTemplate);
  v("MaxPickups", MaxPickups);
  v("PickupsTemplate", PickupsTemplate);
  v("PlayerColors", PlayerColors);
  v("Player", Player);
  v("Levels", Levels);
  v("AIPlayers", AIPlayers);
  v("TrackCurveTemplate", TrackCurveTemplate);
  v("TrackCurveSegmentTemplate", TrackCurveSegmentTemplate);
}

namespace {

// The record on the asset, without the checks that only start-up makes.
const GameSettings& LoadRecord(Resources& resources) {
  // This is the stored template itself, not a copy, so it is handed out as const.
  Node& original = resources.LoadTemplate(GameSettings::kAssetPath);
  const auto* settings = original.GetComponent<GameSettings>();
  // Reported as an AssetError so that it is treated like a failed load: LoadForStartUp lets it
  // through to its caller, and Instance catches it and uses defaults.
  if (!settings)
    throw AssetError(AssetError::Kind::Invalid, resources.DisplayName(GameSettings::kAssetPath, ".json") + ": node \"" +
                                                    original.Name() + "\": no GameSettings component");
  return *settings;
}

}  // namespace

void GameSettings::LoadForStartUp(Resources& resources) {
  const GameSettings& settings = LoadRecord(resources);
  std::string field;
  std::string problem = settings.CheckLevels(field);
  // Runs only if the levels passed; otherwise it would overwrite field and the message would name
  // the wrong one.
  if (problem.empty()) problem = settings.CheckRacers(field);
  const std::string where = resources.DisplayName(kAssetPath, ".json") + ": node \"" + settings.GetNode().Name() +
                            "\", component \"GameSettings\"";
  if (!problem.empty()) throw AssetError(AssetError::Kind::Invalid, where + ", field \"" + field + "\": " + problem);
  // Comes after the throw, so problem and field are free for reuse, and a fault found here is only
  // logged.
  problem = settings.CheckCurves(field);
  if (!problem.empty())
    Log::Error(where, ", field \"", field, "\": ", problem, "; the tracks are built without their curve strips");
}

// Stops at the first fault. If the second entry lacks its scene, field is
// "Levels[1].SceneTemplate" and the text says that the template is null. Each null test comes
// before the component test, which dereferences the template.
std::string GameSettings::CheckLevels(std::string& field) const {
  field = "Levels";
  if (Levels.empty()) return "the level list is empty; the game needs at least one level";
  for (std::size_t i = 0; i < Levels.size(); ++i) {
    const LevelDetails& level = Levels[i];
    const std::string entry = "Levels[" + std::to_string(i) + "].";
    field = entry + "TrackTemplate";
    if (!level.TrackTemplate) return "no track template (null)";
    if (!level.TrackTemplate->GetComponent<Track>())
      return "\"" + level.TrackTemplate.Path() + "\" has no Track component";
    field = entry + "SceneTemplate";
    if (!level.SceneTemplate) return "no scene template (null)";
    if (!level.SceneTemplate->GetComponent<Level>())
      return "\"" + level.SceneTemplate.Path() + "\" has no Level component on its root";
    if (!Extensions::FindIncludingInactive(level.SceneTemplate.Get(), "Ground"))
      return "\"" + level.SceneTemplate.Path() + "\" has no \"Ground\" node";
  }
  field.clear();
  return {};
}

std::string GameSettings::CheckRacers(std::string& field) const {
  // The normal boat and the upgrade.
  for (std::size_t i = 0; i < 2; ++i) {
    field = "BoatModels[" + std::to_string(i) + "]";
    // Tested before indexing, so a list with only the normal boat is reported as "BoatModels[1]"
    // missing rather than read past its end.
    if (i >= BoatModels.size()) return "missing: the game needs the normal boat (0) and the upgrade (1)";
    if (!BoatModels[i]) return "no boat template (null)";
    if (!BoatModels[i]->GetComponent<Boat>()) return "\"" + BoatModels[i].Path() + "\" has no Boat component";
  }
  field = "Player.Template";
  if (!Player.Template) return "no template for the user's racer (null)";
  if (!Player.Template->GetComponent<HumanPlayer>())
    return "\"" + Player.Template.Path() + "\" has no HumanPlayer component";
  field = "AIPlayerTemplate";
  // With a pool size of 0 the template may be left out, but one that is given must still carry an
  // AIPlayer.
  if (MaxAIPlayers > 0 && !AIPlayerTemplate) return "no template for the computer racers (null)";
  if (AIPlayerTemplate && !AIPlayerTemplate->GetComponent<AIPlayer>())
    return "\"" + AIPlayerTemplate.Path() + "\" has no AIPlayer component";
  field.clear();
  return {};
}

std::string GameSettings::CheckCurves(std::string& field) const {
  field = "TrackCurveTemplate";
  if (!TrackCurveTemplate) return "no curve template (null)";
  if (!TrackCurveTemplate->GetComponent<TrackCurve>())
    return "\"" + TrackCurveTemplate.Path() + "\" has no TrackCurve component";
  field = "TrackCurveSegmentTemplate";
  if (!TrackCurveSegmentTemplate) return "no curve piece template (null)";
  if (!TrackCurveSegmentTemplate->GetComponent<TrackCurveSegment>())
    return "\"" + TrackCurveSegmentTemplate.Path() + "\" has no TrackCurveSegment component";
  // The template is known to be set by now, but its collider may be absent, so the pointer is
  // tested before the two flags.
  const auto* slab = TrackCurveSegmentTemplate->GetComponent<MeshCollider>();
  if (!slab || !slab->IsTrigger || !slab->Convex)
    return "\"" + TrackCurveSegmentTemplate.Path() + "\" needs a MeshCollider with \"IsTrigger\" and \"Convex\" set";
  field.clear();
  return {};
}

// A new pool size has to be added to this table, or its range goes unchecked. The name travels
// with the value so that the check can tell which field is out of range.
void GameSettings::CheckFields() const {
  const std::pair<const char*, int> pools[] = {{"MaxTrackDecals", MaxTrackDecals},
                                               {"MaxAIPlayers", MaxAIPlayers},
                                               {"MaxSmokePuffs", MaxSmokePuffs},
                                               {"MaxBonusEffects", MaxBonusEffects},
                                               {"MaxProps", MaxProps},
                                               {"MaxEnemies", MaxEnemies},
                                               {"MaxPickups", MaxPickups}};
  for (const auto& [name, size] : pools) CheckRange(name, size, 0, kMaxPoolSize);
}

// Always returns a usable record, so callers need no null test. On the default record the level
// list is empty, and LevelFor then returns null.
GameSettings& GameSettings::Instance(World& world) {
  // A weak reference: a record deleted with its world is never handed out again.
  if (GameSettings* cached = ms_settings.Get(); cached && ms_world == &world) return *cached;
  Node* copy = nullptr;
  if (Resources* resources = world.GetResources()) {
    try {
      // Copying puts the record into this world and leaves the loaded template untouched. Only
      // AssetError is caught; other exceptions pass through.
      copy = &world.Instantiate(LoadRecord(*resources).GetNode());
    } catch (const AssetError& e) {
      Log::Error(e.what(), "; using the default settings");
    }
  } else {
    Log::Error("GameSettings: the scene has no asset store; using defaults");
  }
  // Reached with no copy both when the load failed and when the world has no resource store.
  if (!copy) {
    copy = &world.CreateNode("GameSettings");
    copy->AddComponent<GameSettings>();
  }
  copy->SetName("GameSettings");
  // Cannot be null: LoadRecord has checked that the template carries the component, and the
  // fallback node has just been given one.
  GameSettings* settings = copy->GetComponent<GameSettings>();
  ms_settings = settings;
  ms_world = &world;
  return *settings;
}

// Adding count before the second remainder keeps the index valid for negative numbers, since %
// keeps the sign in C++. With 5 levels, 7 gives entry 2, and -1 gives (-1 + 5) % 5 = 4. The
// pointer leads into Levels and is not the caller's to free.
const LevelDetails* GameSettings::LevelFor(int levelNumber) const {
  if (Levels.empty()) return nullptr;
  const int count = static_cast<int>(Levels.size());
  return &Levels[static_cast<std::size_t>(((levelNumber % count) + count) % count)];
}

// With three bonuses, positions 0 to 2 are paid, and position 3 or a negative one earns 0.
int GameSettings::PositionBonus(int position) const {
  if (position < 0 || position >= static_cast<int>(PositionBonuses.size())) return 0;
  return PositionBonuses[static_cast<std::size_t>(position)];
}

}  // namespace qw

#pragma once
// The one record of designer-tuned values the whole game reads: pool sizes and the templates that
// fill them, boat models, racer colours, sound effects, option icons, physics surface materials,
// scoring constants and the level list. It is a component on the template stored as the asset
// "GameSettings"; the game never writes to it and reads it through Instance().

#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "gui/Sprite.h"
#include "physics/PhysicsMaterial.h"
#include "render/Texture.h"
#include "scene/AssetRef.h"
#include "scene/Component.h"
#include "scene/FieldBounds.h"

namespace qw {

// The user's racer.
struct PlayerDetails {
  float BoostTime = 4;
  float BoostSpeedScale = 1.5f;
  float HitSpeedScale = 0.5f;
  float PerfectSpeedScale = 0.5f;
  TemplateRef Template;
  Vec3 CameraOffset{0, 0, 0};

  void VisitFields(FieldVisitor& v) {
    v("BoostTime", BoostTime);
    v("BoostSpeedScale", BoostSpeedScale);
    v("HitSpeedScale", HitSpeedScale);
    v("PerfectSpeedScale", PerfectSpeedScale);
    v("Template", Template);
    v("CameraOffset", CameraOffset);
  }
};

// One entry of the level list.
struct LevelDetails {
  std::string _;  // a label for designers; the game does not read it
  int AIPlayerCount = 3;
  TemplateRef TrackTemplate;
  TemplateRef SceneTemplate;

  void VisitFields(FieldVisitor& v) {
    v("_", _);
    v("AIPlayerCount", AIPlayerCount);
    v("TrackTemplate", TrackTemplate);
    v("SceneTemplate", SceneTemplate);
  }
  static constexpr int kMaxAIPlayerCount = 64;
  void CheckFields() const { CheckRange("AIPlayerCount", AIPlayerCount, 0, kMaxAIPlayerCount); }
};

struct AIDetails {
  std::string Name;
  float Speed = 1;

  void VisitFields(FieldVisitor& v) {
    v("Name", Name);
    v("Speed", Speed);
  }
};

// Option icons: one sprite of a set ("sprites/Ui#SoundOn").
using SpriteRef = AssetRef<Sprite>;

class GameSettings : public Component {
  QW_COMPONENT(GameSettings)

 public:
  std::string ItunesAppID;
  std::string AttributionDevKey;
  int FlipBonusBaseScore = 5;
  std::vector<int> PositionBonuses;
  std::vector<AssetRef<AudioClip>> SoundFX;  // indexed by SoundFXType
  SpriteRef SoundOn, SoundOff;
  SpriteRef HapticOn, HapticOff;
  AssetRef<PhysicsMaterial> WaterMaterial;
  AssetRef<PhysicsMaterial> StructureMaterial;
  AssetRef<Texture> ChequerTexture;
  std::vector<TemplateRef> BoatModels;
  int MaxTrackDecals = 16;
  TemplateRef TrackDecalsTemplate;
  int MaxAIPlayers = 8;
  TemplateRef AIPlayerTemplate;
  int MaxSmokePuffs = 8;
  TemplateRef SmokePuffTemplate;
  int MaxBonusEffects = 8;
  TemplateRef BonusEffectTemplate;
  int MaxProps = 8;
  TemplateRef PropsTemplate;
  int MaxEnemies = 8;
  TemplateRef EnemiesTemplate;
  int MaxPickups = 8;
  TemplateRef PickupsTemplate;
  std::vector<RGBA> PlayerColors;
  PlayerDetails Player;
  std::vector<LevelDetails> Levels;
  std::vector<AIDetails> AIPlayers;
  TemplateRef TrackCurveTemplate;
  TemplateRef TrackCurveSegmentTemplate;

  void VisitFields(FieldVisitor& v) override;
  // Every Max* pool size lies in 0..kMaxPoolSize: a pool is filled with copies of its template as a
  // game starts.
  static constexpr int kMaxPoolSize = 256;
  void CheckFields() const override;

  // The asset path of the record.
  static constexpr std::string_view kAssetPath = "GameSettings";

  // The shared record of world's scene. The first call loads the asset "GameSettings" from the
  // world's resource store and makes one copy of it named "GameSettings"; later calls return the
  // same record. The app has loaded the asset before the start scene (LoadForStartUp), so there
  // this only copies it; a bare world whose asset cannot be loaded logs it and uses the defaults.
  static GameSettings& Instance(World& world);
  // The game's start-up load: the asset "GameSettings" with its GameSettings component and a level
  // list the game can play (CheckLevels). Throws AssetError naming the file (and node, component and
  // field), so a truncated or mistyped record stops start-up instead of letting the game run on
  // defaults or fail later on an empty list or a missing template.
  static void LoadForStartUp(Resources& resources);
  // Why the level list cannot be played, with the field it concerns ("Levels[2].TrackTemplate"), or
  // an empty text: the list must not be empty, and every entry needs a track template carrying a
  // Track and a scene template carrying a Level and a "Ground" node.
  std::string CheckLevels(std::string& field) const;
  // Why the racers cannot be made, with the field (as CheckLevels): the two boat models with their
  // Boat, the user's racer template with a HumanPlayer, and the computer racers' with an AIPlayer.
  std::string CheckRacers(std::string& field) const;
  // Why the curves' strips cannot be built, with the field (as CheckLevels): the curve template with
  // a TrackCurve, and the piece template with a TrackCurveSegment and a convex trigger MeshCollider
  // (a closed mesh would report only where a boat crosses its faces). The game plays without them,
  // so start-up logs this instead of stopping.
  std::string CheckCurves(std::string& field) const;

  // The level list entry for level number n (levels repeat after the last), or nullptr when empty.
  const LevelDetails* LevelFor(int levelNumber) const;
  // Coins for finishing in position (0 = first); 0 beyond the list.
  int PositionBonus(int position) const;

 private:
  static Ref<GameSettings> ms_settings;
  static World* ms_world;  // the world ms_settings belongs to
};

}  // namespace qw

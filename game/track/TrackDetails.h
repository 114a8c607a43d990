#pragma once
// The designer's description of one track: the flume's cross-section, where the start and finish
// lines lie, how finely the centreline is cut, which stretches are widened curves, the materials of
// the built meshes, and the ramps and duck groups the level places along it. One record sits in
// the Track component of every track template.

#include <vector>

#include "GameEnums.h"
#include "render/Material.h"
#include "scene/AssetRef.h"
#include "scene/Fields.h"

namespace qw {

class TrackDetails {
 public:
  // A widened stretch of the flume, in whole segments. Only zero versus non-zero Side matters:
  // widening is always on the right-hand edge.
  struct Curve {
    int Side = 1;
    int Start = 0;
    int Length = 0;

    void VisitFields(FieldVisitor& v) {
      v("Side", Side);
      v("Start", Start);
      v("Length", Length);
    }
  };

  // A ramp the level places at a distance along the centreline.
  struct Prop {
    PropType Type = PropType::JumpRamp;
    float DistStart = 0;

    void VisitFields(FieldVisitor& v) {
      v("Type", Type);
      v("DistStart", DistStart);
    }
  };

  // A group of ducks the level places at a distance along the centreline.
  struct Enemy {
    EnemyType Type = EnemyType::DuckEnemy;
    int Count = 0;
    float DistStart = 0;
    float ActivateInterval = 0;
    float ForwardSpeed = 0;
    float LateralTime = 0;

    void VisitFields(FieldVisitor& v) {
      v("Type", Type);
      v("Count", Count);
      v("DistStart", DistStart);
      v("ActivateInterval", ActivateInterval);
      v("ForwardSpeed", ForwardSpeed);
      v("LateralTime", LateralTime);
    }
  };

  int PoleCount = 32;
  float CurveWidthScale = 0.5f;
  float StartLineDist = 0;
  float EndLineDist = 0;
  float WaterLevel = 0.065f;
  float WaterWidth = 1.85f;
  float BaseWidth = 2;
  float BaseHeight = 0.01f;
  float WallWidth = 0.075f;
  float WallHeight = 0.1f;
  int SegmentsCount = 256;
  AssetRef<Material> StructureMaterial;
  AssetRef<Material> WaterMaterial;
  AssetRef<Material> WaterMaterial2;
  AssetRef<Material> CurveMaterial;
  std::vector<Curve> Curves;
  std::vector<Prop> Props;
  std::vector<Enemy> Enemies;

  void VisitFields(FieldVisitor& v);

  // The Side of the first curve in list order that contains the segment, 0 when none does.
  int GetExtendedSide(int segmentIndex) const;

  // Bounds on the counts a track gives (a real track has a handful of each).
  static constexpr int kMaxPoleCount = 1024;
  static constexpr std::size_t kMaxListEntries = 1024;  // Curves, Props and Enemies each
  static constexpr int kMaxDucksPerGroup = 64;

  // The builder indexes its segment array with SegmentsCount and every curve's range, so a template
  // whose values break that is refused at load with the field named (FieldError); so are counts
  // outside their bounds.
  void CheckFields() const;
};

}  // namespace qw

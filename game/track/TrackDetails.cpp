#include "track/TrackDetails.h"

#include <string>

#include "scene/FieldBounds.h"
#include "track/TrackBuilder.h"

namespace qw {

void TrackDetails::VisitFields(FieldVisitor& v) {
  v("PoleCount", PoleCount);
  v("CurveWidthScale", CurveWidthScale);
  v("StartLineDist", StartLineDist);
  v("EndLineDist", EndLineDist);
  v("WaterLevel", WaterLevel);
  v("WaterWidth", WaterWidth);
  v("BaseWidth", BaseWidth);
  v("BaseHeight", BaseHeight);
  v("WallWidth", WallWidth);
  v("WallHeight", WallHeight);
  v("SegmentsCount", SegmentsCount);
  v("StructureMaterial", StructureMaterial);
  v("WaterMaterial", WaterMaterial);
  v("WaterMaterial2", WaterMaterial2);
  v("CurveMaterial", CurveMaterial);
  v("Curves", Curves);
  v("Props", Props);
  v("Enemies", Enemies);
}

int TrackDetails::GetExtendedSide(int segmentIndex) const {
  for (const Curve& curve : Curves) {
    if (curve.Start <= segmentIndex && segmentIndex < curve.Start + curve.Length) return curve.Side;
  }
  return 0;
}

void TrackDetails::CheckFields() const {
  CheckRange("PoleCount", PoleCount, 0, kMaxPoleCount);
  // The widening count below walks every curve for every segment.
  CheckListSize("Curves", Curves.size(), kMaxListEntries);
  CheckListSize("Props", Props.size(), kMaxListEntries);
  CheckListSize("Enemies", Enemies.size(), kMaxListEntries);
  for (std::size_t i = 0; i < Enemies.size(); ++i)
    CheckRange("Enemies[" + std::to_string(i) + "].Count", Enemies[i].Count, 0, kMaxDucksPerGroup);
  if (SegmentsCount <= 0) throw FieldError("SegmentsCount", "a track needs at least one segment");
  // The current level's track and the next one's are built and kept together, so each may have
  // half the mesh pool: a body mesh per segment until the merge, and two per widened segment.
  constexpr int kBudget = TrackBuilder::MaxMeshes / 2;
  if (SegmentsCount > kBudget)
    throw FieldError("SegmentsCount", "a track can have at most " + std::to_string(kBudget) + " segments");
  for (std::size_t i = 0; i < Curves.size(); ++i) {
    const Curve& curve = Curves[i];
    const std::string at = "Curves[" + std::to_string(i) + "]";
    if (curve.Start < 0) throw FieldError(at + ".Start", "a curve cannot start before segment 0");
    if (curve.Length < 0) throw FieldError(at + ".Length", "a curve cannot have a negative length");
    // Written as a subtraction so that a huge Length cannot overflow the sum.
    if (curve.Length > SegmentsCount - curve.Start) {
      throw FieldError(at + ".Length", "the curve runs past the last segment (segments " + std::to_string(curve.Start) +
                                           " + " + std::to_string(curve.Length) + " of " +
                                           std::to_string(SegmentsCount) + ")");
    }
  }
  int widened = 0;
  for (int i = 0; i < SegmentsCount; ++i) widened += GetExtendedSide(i) != 0 ? 1 : 0;
  if (SegmentsCount + 2 * widened > kBudget) {
    throw FieldError("Curves", std::to_string(SegmentsCount) + " segments with " + std::to_string(widened) +
                                   " widened need " + std::to_string(SegmentsCount + 2 * widened) +
                                   " meshes; a track may use " + std::to_string(kBudget));
  }
}

}  // namespace qw

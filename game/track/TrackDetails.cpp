#include "track/TrackDetails.h"

#include <string>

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
  if (SegmentsCount <= 0) throw FieldError("SegmentsCount", "a track needs at least one segment");
  // Every segment borrows a body mesh from the pool until the merge.
  if (SegmentsCount > TrackBuilder::MaxMeshes)
    throw FieldError("SegmentsCount", "a track can have at most " + std::to_string(TrackBuilder::MaxMeshes) +
                                          " segments (the meshes lent while it is built)");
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
}

}  // namespace qw

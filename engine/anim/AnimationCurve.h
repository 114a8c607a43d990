#pragma once
// A value over time, as designers draw it: keys with a value and the slope on either side, joined
// by cubic Hermite segments. Between two keys the left key's out-tangent and the right key's
// in-tangent shape the segment (each a slope in value per unit of time). Before the first key and
// after the last the curve holds that key's value; one key is a constant; no keys read as 0.
// An infinite tangent on either side of a segment makes it a step: it holds the left value until
// the right key's time.
//
// Keys are kept in time order: loading and SetKeys/AddKey sort them (keys at equal times keep
// their order, so two keys at one time make a jump). Code that edits Keys directly calls SortKeys.
//
// In a template: "WidthCurve": {"Keys": [{"Time": 0, "Value": 1, "InTangent": 0, "OutTangent": -2},
//                                         {"Time": 1, "Value": 0}]}, or a plain number for a constant.
// Tangents may also be written "Infinity" or "-Infinity" (JSON has no infinite numbers).

#include <vector>

#include "scene/Fields.h"

namespace qw {

struct Keyframe {
  float Time = 0.0f;
  float Value = 0.0f;
  float InTangent = 0.0f;
  float OutTangent = 0.0f;

  void VisitFields(FieldVisitor& v) {
    v("Time", Time);
    v("Value", Value);
    v("InTangent", InTangent);
    v("OutTangent", OutTangent);
  }
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// Keys read with their tangents possibly infinite (stepped curves) and written back the same way.
template <>
struct FieldTraits<Keyframe> {
  static constexpr std::string_view Name = "key";
  static void Read(Keyframe& field, const Json& value, FieldReadContext& context);
  static Json Write(const Keyframe& field);
};

class AnimationCurve {
 public:
  std::vector<Keyframe> Keys;

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

  // One key at time 0: the value everywhere.
  static AnimationCurve Constant(float value);
  // A straight line from (t0, v0) to (t1, v1), flat outside.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);

  float Evaluate(float t) const;

  void SetKeys(std::vector<Keyframe> keys);
  // Inserts in time order (after keys at the same time); returns the new key's index.
  int AddKey(const Keyframe& key);
  void SortKeys();

  void VisitFields(FieldVisitor& v) { v("Keys", Keys); }
  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;
};

// A record of keys (sorted once read), or a plain number for a constant curve.
template <>
struct FieldTraits<AnimationCurve> {
  static constexpr std::string_view Name = "curve";
  static void Read(AnimationCurve& field, const Json& value, FieldReadContext& context);
  static Json Write(const AnimationCurve& field);
};

}  // namespace qw

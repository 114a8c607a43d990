/*
 * Evaluates curves of timed keys by cubic Hermite interpolation and converts them to and from
 * JSON. Evaluation finds its span by binary search, so the keys must be in time order: setting,
 * adding and reading keys keep that order, while code that edits the key list directly has to sort
 * it before evaluating. An infinite tangent marks a stepped span, and is spelled as a string
 * because JSON numbers have no infinity.
 */
#include "anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qw {

AnimationCurve AnimationCurve::Constant(float value) {
  AnimationCurve curve;
  curve.Keys.push_back({0.0f, value, 0.0f, 0.0f});
  return curve;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero, so they get a flat slope. From (0, 1) to (2, 5) the slope is
  // 2, and halfway Evaluate gives 0.5 + 0.5 + 2.5 - 0.5 = 3, on the straight line.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, 0.0f, slope}, {t1, v1, slope, 0.0f}});
}

float AnimationCurve::Evaluate(float t) const {
  if (Keys.empty()) return 0.0f;
  if (!(t > Keys.front().Time)) return Keys.front().Value;  // also NaN: the first value, never NaN out
  if (t >= Keys.back().Time) return Keys.back().Value;
  // The first key after t; keys at equal times make a jump, taken at their time.
  auto right = std::upper_bound(Keys.begin(), Keys.end(), t, [](float x, const Keyframe& k) { return x < k.Time; });
  // The early returns leave t strictly between the first and last times, so right is neither begin
  // nor end, and k0.Time <= t < k1.Time keeps dt above zero.
  const Keyframe& k1 = *right;
  const Keyframe& k0 = *(right - 1);
  // A step holds the left value until the next key's time. Blending would yield NaN at s = 0,
  // where infinity meets a zero weight.
  if (!std::isfinite(k0.OutTangent) || !std::isfinite(k1.InTangent)) return k0.Value;
  const float dt = k1.Time - k0.Time;
  const float s = (t - k0.Time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  // Tangents are value per unit of time, so dt scales them to the 0..1 span.
  return h00 * k0.Value + h10 * dt * k0.OutTangent + h01 * k1.Value + h11 * dt * k1.InTangent;
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  Keys = std::move(keys);
  SortKeys();
}

int AnimationCurve::AddKey(const Keyframe& key) {
  // A key at an existing time goes after its equals: adding time 1 to keys at 0, 1, 2 returns
  // index 2.
  auto at = std::upper_bound(Keys.begin(), Keys.end(), key.Time, [](float x, const Keyframe& k) { return x < k.Time; });
  const auto index = at - Keys.begin();
  Keys.insert(at, key);
  return static_cast<int>(index);
}

void AnimationCurve::SortKeys() {
  // Stable: two keys at one time are a deliberate jump, in the order written.
  std::stable_sort(Keys.begin(), Keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.Time < b.Time; });
}

namespace {

float ReadTangent(const Json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text == "Infinity") return std::numeric_limits<float>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
  }
  float tangent = 0.0f;
  FieldReadContext none;
  try {
    FieldTraits<float>::Read(tangent, value, none);
  } catch (const FieldError&) {
    throw FieldError("expected a number, \"Infinity\" or \"-Infinity\"");
  }
  return tangent;
}

Json WriteTangent(float tangent) {
  if (std::isinf(tangent)) return tangent > 0 ? "Infinity" : "-Infinity";
  return tangent;
}

}  // namespace

void FieldTraits<Keyframe>::Read(Keyframe& field, const Json& value, FieldReadContext& context) {
  if (!value.is_object()) throw FieldError("expected an object of fields");
  // Filled locally, so a throw leaves the caller's key unchanged.
  Keyframe key;
  ReadFields(
      [&](FieldVisitor& v) {
        v("Time", key.Time);
        v("Value", key.Value);
      },
      value, context, {"InTangent", "OutTangent"});
  for (auto [name, tangent] : {std::pair{"InTangent", &key.InTangent}, std::pair{"OutTangent", &key.OutTangent}}) {
    // An absent tangent keeps the Keyframe default.
    if (auto it = value.find(name); it != value.end()) {
      try {
        *tangent = ReadTangent(*it);
      } catch (const FieldError& e) {
        throw e.Within(name);
      }
    }
  }
  field = key;
}

Json FieldTraits<Keyframe>::Write(const Keyframe& field) {
  Json out = Json::object();
  out["Time"] = field.Time;
  out["Value"] = field.Value;
  out["InTangent"] = WriteTangent(field.InTangent);
  out["OutTangent"] = WriteTangent(field.OutTangent);
  return out;
}

void FieldTraits<AnimationCurve>::Read(AnimationCurve& field, const Json& value, FieldReadContext& context) {
  // A bare number is shorthand for a constant curve: 2.5 evaluates to 2.5 at every time.
  if (value.is_number()) {
    float constant = 0.0f;
    FieldTraits<float>::Read(constant, value, context);
    field = AnimationCurve::Constant(constant);
    return;
  }
  if (!value.is_object()) throw FieldError("expected a number or an object with \"Keys\"");
  AnimationCurve curve;
  ReadFields([&](FieldVisitor& v) { curve.VisitFields(v); }, value, context);
  curve.SortKeys();
  field = std::move(curve);
}

Json FieldTraits<AnimationCurve>::Write(const AnimationCurve& field) {
  return WriteFields([&](FieldVisitor& v) { const_cast<AnimationCurve&>(field).VisitFields(v); });
}

}  // namespace qw

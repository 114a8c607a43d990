/*
 * Picks values from a constant or a range, and converts between that setting and its JSON form.
 */
#include "particles/MinMax.h"

#include <algorithm>

#include "core/Random.h"

namespace qw {

float MinMax::Pick(Random& random) const { return Mode == MinMaxMode::TwoConstants ? random.Range(Min, Max) : Max; }

// std::max also covers a range given backwards: Between(0.6, 0.2) yields 0.6.
float MinMax::Largest() const { return Mode == MinMaxMode::TwoConstants ? std::max(Min, Max) : Max; }

void FieldTraits<MinMax>::Read(MinMax& field, const Json& value, FieldReadContext& context) {
  if (value.is_number()) {
    float constant = 0.0f;
    FieldTraits<float>::Read(constant, value, context);
    field = MinMax::Constant(constant);
    return;
  }
  if (!value.is_object()) throw FieldError("expected a number or an object with \"Mode\", \"Min\" and \"Max\"");
  // Filled separately, so field keeps its old value if reading throws.
  MinMax read;
  ReadFields([&](FieldVisitor& v) { read.VisitFields(v); }, value, context);
  field = read;
}

Json FieldTraits<MinMax>::Write(const MinMax& field) {
  // A constant is written as the plain number it was most likely given as.
  if (field.Mode == MinMaxMode::Constant && field.Min == field.Max) return field.Max;
  return WriteFields([&](FieldVisitor& v) { const_cast<MinMax&>(field).VisitFields(v); });
}

}  // namespace qw

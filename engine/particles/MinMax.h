#pragma once
// A designer number that is either one value or a random pick between two, drawn per particle.
// Constant mode uses Max (Min is kept but ignored), so switching a range to a constant keeps its
// upper value. In a template: a plain number (a constant), or
//   {"Mode": "TwoConstants", "Min": 0.2, "Max": 0.6}.

#include <array>
#include <string_view>

#include "scene/Fields.h"

namespace qw {

class Random;

enum class MinMaxMode { Constant, TwoConstants, Count };
template <>
struct EnumTraits<MinMaxMode> {
  static constexpr std::array<std::string_view, 2> Names = {"Constant", "TwoConstants"};
};

struct MinMax {
  MinMaxMode Mode = MinMaxMode::Constant;
  float Min = 0.0f;
  float Max = 0.0f;

  static MinMax Constant(float value) { return {MinMaxMode::Constant, value, value}; }
  static MinMax Between(float min, float max) { return {MinMaxMode::TwoConstants, min, max}; }

  // The value for one particle (Constant: Max; TwoConstants: uniform in [Min, Max]).
  float Pick(Random& random) const;
  // The largest value Pick can give.
  float Largest() const;

  void VisitFields(FieldVisitor& v) {
    v("Mode", Mode);
    v("Min", Min);
    v("Max", Max);
  }
  friend bool operator==(const MinMax&, const MinMax&) = default;
};

template <>
struct FieldTraits<MinMax> {
  static constexpr std::string_view Name = "min-max";
  static void Read(MinMax& field, const Json& value, FieldReadContext& context);
  static Json Write(const MinMax& field);
};

}  // namespace qw

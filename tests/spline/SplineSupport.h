#pragma once
// Measuring a path the way a player sees it: points at even steps of distance, joined by chords.

#include "core/Math.h"

namespace qw::test {

// Chord-sum length of the path between distances a and b, sampled at `steps` even steps of distance.
template <class Position>
float MeasuredLength(const Position& positionAt, float a, float b, int steps = 400) {
  float sum = 0.0f;
  auto previous = positionAt(a);
  for (int i = 1; i <= steps; ++i) {
    const auto next = positionAt(a + (b - a) * static_cast<float>(i) / static_cast<float>(steps));
    sum += glm::length(next - previous);
    previous = next;
  }
  return sum;
}

}  // namespace qw::test

/*
 * Translates between layer numbers and names through one table, whose order must follow the
 * constants in Layers.h.
 */
#include "scene/Layers.h"

#include <array>

namespace qw::Layers {

namespace {
// Indexed by layer number: entry 5 is "Water".
constexpr std::array<std::string_view, Count> kNames = {"Default", "Player", "Pickup", "Prop",
                                                        "Enemy",   "Water",  "UI",     "Curve"};
}

int FromName(std::string_view name) {
  for (int i = 0; i < Count; ++i)
    if (kNames[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

std::string_view Name(int layer) {
  return layer >= 0 && layer < Count ? kNames[static_cast<std::size_t>(layer)] : std::string_view{};
}

}  // namespace qw::Layers

/*
 * Holds values to inclusive limits in two ways: the Check functions throw a FieldError naming the
 * field, while ClampToRange logs a warning and carries on with the nearest bound.
 */
#include "scene/FieldBounds.h"

#include <algorithm>

#include "core/Log.h"
#include "scene/Component.h"

namespace qw {

void CheckRange(std::string_view field, long long value, long long lo, long long hi) {
  if (value > hi)
    throw FieldError(std::string(field), std::to_string(value) + " is more than the most, " + std::to_string(hi));
  if (value < lo)
    throw FieldError(std::string(field), std::to_string(value) + " is less than the least, " + std::to_string(lo));
}

void CheckListSize(std::string_view field, std::size_t size, std::size_t most) {
  if (size > most)
    throw FieldError(std::string(field),
                     std::to_string(size) + " entries are more than the most, " + std::to_string(most));
}

int ClampToRange(const Component& owner, std::string_view field, int value, int lo, int hi) {
  // Needs lo <= hi, as std::clamp does. With 0..100, 150 becomes 100 and is logged; the warning
  // reads the owner's node, so the owner must be attached.
  const int clamped = std::clamp(value, lo, hi);
  if (clamped != value)
    Log::Warning(owner.TypeName(), " on \"", owner.GetNode().Path(), "\": field \"", field, "\" is ", value,
                 ", outside ", lo, "..", hi, "; using ", clamped);
  return clamped;
}

}  // namespace qw

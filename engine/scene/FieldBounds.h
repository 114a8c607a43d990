#pragma once
// Bounds on designer values that size something made at set-up: a pool, a reserved buffer, a table,
// a loop run once when a scene starts. Every such field has a lowest and a highest value, far above
// any real use and far below what would run a phone out of memory or keep a scene from starting in
// well under a second. A component checks them in CheckFields (one line per field), so a template
// with a value out of bounds is refused at load with the file, node, component and field named:
//   void CheckFields() const override { CheckRange("MaxParticles", MaxParticles, 0, kMaxParticles); }
// A value set from code after loading is clamped where it is used instead (ClampToRange), with one
// warning line, so play goes on.

#include <cstddef>
#include <string>
#include <string_view>

#include "scene/Fields.h"

namespace qw {

class Component;

// Throws FieldError(field, `2147483647 is more than the most, 100000`) when value lies outside [lo, hi].
void CheckRange(std::string_view field, long long value, long long lo, long long hi);
// Throws FieldError(field, `5000 entries are more than the most, 4096`) for a list longer than most.
void CheckListSize(std::string_view field, std::size_t size, std::size_t most);

// value clamped into [lo, hi]; a value outside is logged as a warning naming the component's node and
// the field, and the value used. For a component's set-up from a field changed by code.
int ClampToRange(const Component& owner, std::string_view field, int value, int lo, int hi);

}  // namespace qw

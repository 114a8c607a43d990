/*
 * Finds a world's services, with disabled ones as the fallback, and names progression statuses.
 */
#include "services/Services.h"

#include "scene/World.h"
#include "services/DisabledServices.h"

namespace qw {

Services& Services::Of(World& world) {
  if (Services* set = world.GetService<Services>()) return *set;
  return world.EnsureService<DisabledServices>();
}

std::string_view ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
  }
  // Reached only by a value outside the three enumerators, such as a cast integer.
  return "Unknown";
}

}  // namespace qw

/*
 * Holds the table that maps target names to functions, the lookup by exact name, and the check
 * that ends the process.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzTargets.h"

namespace qw::fuzz {

namespace {
constexpr Target kTargets[] = {
    {"record", StoredRecord}, {"prefs", PreferenceFile}, {"asset", AssetJson},   {"png", PngImage},
    {"wav", WavSound},        {"ogg", VorbisSound},      {"font", TrueTypeFont}, {"replay", ReplayFile},
};
}  // namespace

std::span<const Target> Targets() { return kTargets; }

const Target* FindTarget(std::string_view name) {
  for (const Target& target : kTargets)
    if (target.name == name) return &target;
  // An unknown name gives null, which the caller has to test before running the target.
  return nullptr;
}

void Expect(bool condition, const char* promise) {
  if (condition) return;
  std::fprintf(stderr, "fuzz target: broken promise: %s\n", promise);
  // Aborting rather than throwing means no handler on the way up can swallow the broken promise.
  std::abort();
}

}  // namespace qw::fuzz

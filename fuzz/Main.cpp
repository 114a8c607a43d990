// One libFuzzer program per target; QW_FUZZ_TARGET names it (see CMakeLists.txt).

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The lambda runs once, on the first input, so later inputs reuse the pointer, and a name
  // without a target aborts before any bytes are run.
  static const qw::fuzz::Target* target = [] {
    const qw::fuzz::Target* found = qw::fuzz::FindTarget(QW_FUZZ_TARGET);
    if (!found) {
      std::fprintf(stderr, "no fuzz target \"%s\"\n", QW_FUZZ_TARGET);
      std::abort();
    }
    return found;
  }();
  target->run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

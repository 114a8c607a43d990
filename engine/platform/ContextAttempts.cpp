#include "platform/ContextAttempts.h"

#include <algorithm>

namespace qw {

std::vector<ContextAttempt> ContextAttempts(const WindowOptions& options) {
  std::vector<ContextAttempt> attempts;
  // One sample is no multisampling; more than 16 no driver offers.
  const int samples = options.multisample > 1 ? std::min(options.multisample, 16) : 0;
  for (bool es : {true, false}) {
    if (es && options.api == WindowOptions::Api::Core) continue;
    if (!es && options.api == WindowOptions::Api::ES) continue;
    if (samples > 0) attempts.push_back({es, samples});
    attempts.push_back({es, 0});
  }
  return attempts;
}

}  // namespace qw

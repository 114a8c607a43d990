#pragma once
// The GL contexts the window tries, best first: OpenGL ES 3.0, then desktop 3.3 core (as the
// options allow), each first with multisampling (when asked for) and then without, so a device
// that cannot make a multisampled context still gets a window, and one without ES still gets
// multisampling.

#include <vector>

#include "platform/Platform.h"

namespace qw {

struct ContextAttempt {
  bool es = true;
  int samples = 0;  // multisample samples per pixel; 0: none
  bool operator==(const ContextAttempt&) const = default;
};

std::vector<ContextAttempt> ContextAttempts(const WindowOptions& options);

}  // namespace qw

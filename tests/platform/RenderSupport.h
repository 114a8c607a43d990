#pragma once
// Opening a real window in tests: the offscreen video driver when there is no display.

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/Platform.h"

namespace qw::test {

inline std::unique_ptr<Platform> OpenTestWindow(WindowOptions options = {}) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  options.hidden = true;
  options.vsync = false;
  std::string error;
  std::unique_ptr<Platform> platform = CreateSdlPlatform(options, error);
  EXPECT_NE(nullptr, platform) << error;
  return platform;
}

}  // namespace qw::test

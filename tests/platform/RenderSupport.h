#pragma once
// Opening a real window in tests: the offscreen video driver when there is no display.

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/App.h"
#include "platform/Platform.h"
#include "scene/ComponentRegistry.h"

namespace qw::test {

// The GL driver (Mesa) keeps caches in its own globals until exit; SDL unloads it when the window
// closes, and the leak checker then reports those caches as leaks from "<unknown module>".
// Pinning every loaded library keeps the driver's globals, so only our own leaks are reported.
inline void PinLoadedLibraries() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    auto slash = line.find('/');
    if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
    dlopen(line.c_str() + slash, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

// Mesa's software driver loses a megabyte once per process that draws multisampled (a block from
// swrast_dri.so with no caller of ours on its stack), which the leak checker would report for every
// drawing test: test windows draw single-sampled unless a test asks (see WorldRenderTest.cpp).
inline std::unique_ptr<Platform> OpenTestWindow(WindowOptions options = {}, bool multisample = false) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  options.hidden = true;
  options.vsync = false;
  if (!multisample) options.multisample = 0;
  std::string error;
  std::unique_ptr<Platform> platform = CreateSdlPlatform(options, error);
  EXPECT_NE(nullptr, platform) << error;
  PinLoadedLibraries();
  return platform;
}

// The empty scene in a small window with a fixed frame time: tests add the camera and what it sees.
inline std::unique_ptr<App> OpenEmptyTestScene(int size) {
  AppOptions options;
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = "scenes/Empty";
  options.fixedDt = 1.0f / 60.0f;
  WindowOptions window;
  window.width = size;
  window.height = size;
  return std::make_unique<App>(options, std::vector<App::Registration>{&RegisterSceneComponents},
                               OpenTestWindow(window));
}

// The track viewer flying down one shipped track ("tracks/Meadow") with a fixed frame time.
inline AppOptions TrackViewerOptions(const std::string& track) {
  AppOptions options;
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = "scenes/TrackViewer";
  options.fixedDt = 1.0f / 60.0f;
  options.gameValues = {{"--view-track", track}};
  return options;
}

}  // namespace qw::test

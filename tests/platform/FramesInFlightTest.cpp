// A run that nothing paces (the offscreen driver on a software renderer, fixed frame time) must not
// queue frame after frame: the renderer keeps at most two frames in flight, so the process's peak
// memory stops rising once the first frames are drawn. Without the wait the peak grew roughly
// fourfold between frame 300 and frame 2,400 at this size.

#include <cstdint>

#include <gtest/gtest.h>

#include "core/ProcessMemory.h"
#include "platform/RenderSupport.h"

using namespace qw;

TEST(FramesInFlight, AnUnpacedOffscreenRunKeepsItsPeakMemoryFlat) {
  AppOptions options;
  options.assetsDir = QW_ASSETS_DIR;
  options.scene = "scenes/Showcase";
  options.fixedDt = 1.0f / 60.0f;
  options.seedGiven = true;
  options.seed = 1;
  WindowOptions window;
  window.width = 1280;
  window.height = 720;
  App app(options, {&RegisterSceneComponents}, test::OpenTestWindow(window));
  ASSERT_TRUE(app.Start());
  ASSERT_EQ(1280, app.GetPlatform().Width());

  for (int frame = 0; frame < 300; ++frame) ASSERT_TRUE(app.RunOneFrame());
  const std::int64_t early = ReadProcessMemory().peakResidentKiB;
  ASSERT_GT(early, 0) << "no VmHWM in /proc/self/status";
  for (int frame = 300; frame < 2400; ++frame) ASSERT_TRUE(app.RunOneFrame());
  const std::int64_t late = ReadProcessMemory().peakResidentKiB;
  EXPECT_LE(late, early * 3 / 2) << "peak resident memory " << early / 1024 << " MB at frame 300, " << late / 1024
                                 << " MB at frame 2400";
}

#pragma once
// The device layer under the app: the window, its GL context and renderer, and the events that
// feed pointer input and the app's pause, resume and quit. Two kinds: the SDL window
// (SdlPlatform) and the headless twin (NullPlatform), which draws nothing and reports no events,
// so the same game code runs in tests, tools and benchmarks.

#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"

namespace qw {

class Input;
class RenderScene;

// What one frame drew: its draw calls and their triangles (the sky's grid included).
struct DrawStats {
  int drawCalls = 0;
  long long triangles = 0;
  int uiDrawCalls = 0;  // of them, the UI shader's
  // Draws left out because their state's first draw waits for a later frame (the first-draw
  // budget, WindowOptions::firstDrawBudget); 0 once everything in view has been drawn before.
  int waiting = 0;
};

struct PlatformEvents {
  bool quit = false;  // window closed, or the system asks the app to end
  bool pauseChanged = false;
  bool paused = false;  // with pauseChanged: lost focus / minimised (true) or back (false)
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Reads the events since the last call: pointer and keys go to input, app events to events.
  virtual void Poll(Input& input, PlatformEvents& events) = 0;
  // Drawable size in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Draws every enabled camera of the scene, in order of depth, into the back buffer.
  virtual void Render(RenderScene& scene) = 0;
  // Reads the frame just drawn (bottom row first, Width() x Height()); false when nothing is drawn.
  virtual bool ReadPixels(std::vector<RGBA32>& pixels) = 0;
  virtual void Present() = 0;
  // Waits until everything sent to the device so far is drawn (start-up figures time the first frame).
  virtual void WaitUntilDrawn() {}
  // One line about the device ("OpenGL ES 3.2 Mesa ... (llvmpipe)", "headless").
  virtual std::string Describe() const = 0;
  // Draw calls and triangles of the last frame drawn (zeros when nothing draws, as headless), for
  // benchmarks and the frame-rate line of runs with --frames.
  virtual DrawStats LastFrameDraws() const { return {}; }
  int DrawCalls() const { return LastFrameDraws().drawCalls; }
};

class NullPlatform final : public Platform {
 public:
  NullPlatform(int width, int height) : m_width(width), m_height(height) {}
  void Poll(Input&, PlatformEvents&) override {}
  int Width() const override { return m_width; }
  int Height() const override { return m_height; }
  void Render(RenderScene&) override {}
  bool ReadPixels(std::vector<RGBA32>&) override { return false; }
  void Present() override {}
  std::string Describe() const override { return "headless (no window, no drawing)"; }

 private:
  int m_width;
  int m_height;
};

struct WindowOptions {
  int width = 540;
  int height = 960;
  bool vsync = true;
  enum class Api { Auto, ES, Core } api = Api::Auto;  // Auto: ES 3.0, then desktop 3.3 core
  bool hidden = false;                                // for tests: a window nobody sees
  int multisample = 4;                                // samples per pixel asked for (0 or 1: none); without them, none
  // With no display at all (no DISPLAY or WAYLAND_DISPLAY, no SDL_VIDEODRIVER), draw offscreen
  // instead of failing: screenshots need no window anyone sees.
  bool offscreenWithoutDisplay = false;
  // Seconds a frame may spend on first draws (GlRenderer::SetFirstDrawBudget); 0: every draw in
  // every frame, as tests and screenshots need.
  double firstDrawBudget = 0.0;
};

// The SDL window with a GL context; nullptr (after filling error with one line) when no window
// can be opened, for example with no display.
std::unique_ptr<Platform> CreateSdlPlatform(const WindowOptions& options, std::string& error);
// Whether CreateSdlPlatform has a display to try (or may draw offscreen): false, with the line it
// would give, when there is none at all. Looks only at the environment, so it costs nothing.
bool SdlDisplayFound(const WindowOptions& options, std::string& error);

}  // namespace qw

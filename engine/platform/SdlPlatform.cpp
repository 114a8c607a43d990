// The SDL window: an OpenGL ES 3.0 context (desktop 3.3 core when ES is not offered), GL loaded
// through SDL, events turned into pointer input and app pause/resume/quit.

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <cstdlib>
#include <cstring>

#include "core/Log.h"
#include "input/Input.h"
#include "platform/CanvasScale.h"
#include "platform/ContextAttempts.h"
#include "platform/GlFunctions.h"
#include "platform/GlRenderer.h"
#include "platform/Platform.h"
#include "render/RenderScene.h"

namespace qw {

namespace {

#ifndef __EMSCRIPTEN__
// A video driver asked for, or a display to open a window on.
bool DisplayNamed() {
  return std::getenv("SDL_VIDEODRIVER") != nullptr || std::getenv("DISPLAY") != nullptr ||
         std::getenv("WAYLAND_DISPLAY") != nullptr;
}
#endif

class SdlPlatform final : public Platform {
 public:
  ~SdlPlatform() override {
    m_renderer.reset();  // GL objects go while the context is still current
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(const WindowOptions& options, std::string& error) {
    if (!SdlDisplayFound(options, error)) return false;
#ifndef __EMSCRIPTEN__
    if (!DisplayNamed()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");  // screenshots need no display
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("no display to open a window on (") + SDL_GetError() + ")";
      return false;
    }
    m_videoStarted = true;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    std::string lastError;
    for (const ContextAttempt& attempt : ContextAttempts(options)) {
      const bool es = attempt.es;
      SDL_GL_ResetAttributes();
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attempt.samples > 0 ? 1 : 0);
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attempt.samples);
      if (m_context) SDL_GL_DeleteContext(m_context);
      m_context = nullptr;
      if (m_window) SDL_DestroyWindow(m_window);
      m_window = SDL_CreateWindow("Quillwave", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
      if (!m_window) {
        lastError = SDL_GetError();
        continue;
      }
      m_context = SDL_GL_CreateContext(m_window);
      if (!m_context) {
        lastError = SDL_GetError();
        continue;
      }
      m_es = es;
      m_samples = 0;
      if (attempt.samples > 0 && SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &m_samples) != 0) m_samples = 0;
      break;
    }
    if (!m_window || !m_context) {
      error = "cannot make an OpenGL ES 3.0 or OpenGL 3.3 context (" + lastError + ")";
      return false;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    const char* missing = "";
    if (!m_gl.Load(&SDL_GL_GetProcAddress, missing)) {
      error = std::string("the GL driver lacks ") + missing;
      return false;
    }
    m_vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    m_renderer = std::make_unique<GlRenderer>(m_gl, m_es);
    m_renderer->SetFirstDrawBudget(options.firstDrawBudget);
    if (!m_renderer->Ok()) {
      error = "the built-in shaders do not compile on this driver (see the lines above)";
      return false;
    }
    auto text = [&](GLenum name) {
      const auto* s = reinterpret_cast<const char*>(m_gl.GetString(name));
      return std::string(s ? s : "?");
    };
    m_describe = text(GL_VERSION) + " (" + text(GL_RENDERER) + "), " + (m_es ? "ES 3.0" : "desktop 3.3 core") +
                 " path, video driver " + SDL_GetCurrentVideoDriver() +
                 (m_samples > 1 ? ", " + std::to_string(m_samples) + "x multisampling" : "") +
                 (m_vsync ? ", vsync" : "");
    UpdateSize();
    return true;
  }

  void Poll(Input& input, PlatformEvents& events) override {
    UpdateSize();
    input.SetScreenSize(static_cast<float>(m_width), static_cast<float>(m_height));
    const bool pausedBefore = m_paused;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: events.quit = true; break;
        case SDL_APP_WILLENTERBACKGROUND: SetPaused(true, input); break;
        case SDL_APP_DIDENTERFOREGROUND: SetPaused(false, input); break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN: SetPaused(true, input); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN: SetPaused(false, input); break;
            case SDL_WINDOWEVENT_CLOSE: events.quit = true; break;
            default: break;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          // Touches also arrive as finger events; SDL's copies as mouse events are skipped.
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          if (e.type == SDL_MOUSEBUTTONDOWN) {
            input.MouseDown(FromWindow(e.button.x, e.button.y));
          } else {
            input.MouseUp(FromWindow(e.button.x, e.button.y));
          }
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID) input.MouseMove(FromWindow(e.motion.x, e.motion.y));
          break;
        case SDL_FINGERDOWN: input.FingerDown(e.tfinger.fingerId, FromTouch(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERMOTION: input.FingerMove(e.tfinger.fingerId, FromTouch(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERUP: input.FingerUp(e.tfinger.fingerId, FromTouch(e.tfinger.x, e.tfinger.y)); break;
        case SDL_KEYDOWN:
          if (e.key.keysym.sym == SDLK_SPACE && !e.key.repeat) input.SpaceDown();
          break;
        case SDL_KEYUP:
          if (e.key.keysym.sym == SDLK_SPACE) input.SpaceUp();
          break;
        default: break;
      }
    }
    // Away and back between two frames is no change; only where the frame ends up counts.
    if (m_paused != pausedBefore) {
      events.pauseChanged = true;
      events.paused = m_paused;
    }
  }

  int Width() const override { return m_width; }
  int Height() const override { return m_height; }
  void Render(RenderScene& scene) override { m_renderer->Render(scene, m_width, m_height); }
  bool ReadPixels(std::vector<RGBA32>& pixels) override {
    m_renderer->ReadPixels(pixels, m_width, m_height);
    return true;
  }
  void Present() override {
    SDL_GL_SwapWindow(m_window);
    m_renderer->FramePresented();
  }
  void WaitUntilDrawn() override { m_gl.Finish(); }
  std::string Describe() const override { return m_describe; }
  DrawStats LastFrameDraws() const override { return m_renderer->LastFrameDraws(); }

 private:
  void UpdateSize() {
#ifdef __EMSCRIPTEN__
    // SDL counts the page's drawable as its CSS size times the full pixel ratio; the canvas's own
    // size is the one drawn to.
    FitCanvas();
    int canvasWidth = 0, canvasHeight = 0;
    emscripten_get_canvas_element_size("#canvas", &canvasWidth, &canvasHeight);
    m_width = canvasWidth > 0 ? canvasWidth : 1;
    m_height = canvasHeight > 0 ? canvasHeight : 1;
    return;
#endif
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(m_window, &w, &h);
    m_width = w > 0 ? w : 1;
    m_height = h > 0 ? h : 1;
  }
  // Window points (y down) to drawable pixels (y up).
  Vec2 FromWindow(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(m_window, &ww, &wh);
    float sx = ww > 0 ? static_cast<float>(m_width) / static_cast<float>(ww) : 1.0f;
    float sy = wh > 0 ? static_cast<float>(m_height) / static_cast<float>(wh) : 1.0f;
    return {static_cast<float>(x) * sx, static_cast<float>(m_height) - static_cast<float>(y) * sy};
  }
  // Touch positions are 0..1 across the window, y down.
  Vec2 FromTouch(float x, float y) const {
    return {x * static_cast<float>(m_width), (1.0f - y) * static_cast<float>(m_height)};
  }
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas on screen (web/index.html); its drawn size follows from that, the
  // device's pixel ratio and how fast frames have been (CanvasScale). SDL's own resize handling
  // would use the full pixel ratio, so the size is set here, before every frame is drawn.
  void FitCanvas() {
    const Uint64 now = SDL_GetTicks64();
    if (m_lastFrameTicks != 0 && !m_paused)
      m_canvasScale.AddFrame(static_cast<float>(now - m_lastFrameTicks) / 1000.0f);
    m_lastFrameTicks = now;
    double cssWidth = 0.0, cssHeight = 0.0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) return;
    const auto ratio = static_cast<float>(emscripten_get_device_pixel_ratio());
    const int wantWidth = m_canvasScale.DrawnPixels(cssWidth, ratio);
    const int wantHeight = m_canvasScale.DrawnPixels(cssHeight, ratio);
    int width = 0, height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    if (width != wantWidth || height != wantHeight)
      emscripten_set_canvas_element_size("#canvas", wantWidth, wantHeight);
  }
#endif
  void SetPaused(bool paused, Input& input) {
    if (paused == m_paused) return;
    m_paused = paused;
    if (paused) input.ReleaseAll();  // a finger lifted while we were away must not stay held
  }

  SDL_Window* m_window = nullptr;
  SDL_GLContext m_context = nullptr;
  GlFunctions m_gl;
  std::unique_ptr<GlRenderer> m_renderer;
  bool m_es = true;
  bool m_vsync = false;
  int m_samples = 0;
  bool m_paused = false;
  bool m_videoStarted = false;
  int m_width = 1;
  int m_height = 1;
  std::string m_describe;
#ifdef __EMSCRIPTEN__
  CanvasScale m_canvasScale;
  Uint64 m_lastFrameTicks = 0;
#endif
};

}  // namespace

bool SdlDisplayFound(const WindowOptions& options, std::string& error) {
#ifndef __EMSCRIPTEN__  // a page always has its canvas
  // SDL would quietly fall back to its offscreen driver, and a player would see nothing at all.
  if (!DisplayNamed() && !options.offscreenWithoutDisplay) {
    error = "no display found (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
#endif
  (void)options;
  (void)error;
  return true;
}

std::unique_ptr<Platform> CreateSdlPlatform(const WindowOptions& options, std::string& error) {
  auto platform = std::make_unique<SdlPlatform>();
  if (!platform->Open(options, error)) return nullptr;
  return platform;
}

}  // namespace qw

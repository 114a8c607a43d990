/*
 * Drives the app from the browser's frame callbacks and answers the calls the page makes between
 * them. All of it works on one app pointer, which is null until RunInBrowser has been called, so
 * the functions the page can call test it first.
 */
#include "app/BrowserLoop.h"

#include <emscripten.h>

// EM_ASM's arguments are $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

#include "app/App.h"
#include "gui/Button.h"
#include "gui/ButtonFinder.h"

namespace qw {

namespace {

App* g_app = nullptr;  // the page's, for the whole of its life
bool g_firstFrameSaid = false;

void Frame(void*) {
  if (!g_app->RunOneFrame()) {
    // Stops further callbacks before the page is told the final status.
    emscripten_cancel_main_loop();
    EM_ASM(
        {
          if (Module["onGameEnded"]) Module["onGameEnded"]($0);
        },
        g_app->Status());
    return;
  }
  if (!g_firstFrameSaid) {
    g_firstFrameSaid = true;
    EM_ASM({
      if (Module["onFirstFrame"]) Module["onFirstFrame"]();
    });
  }
}

}  // namespace

void RunInBrowser(std::unique_ptr<App> app) {
  // Ownership is given up here and nothing below deletes the app, so it outlives main.
  g_app = app.release();
  // No simulated endless loop: main returns, and the runtime stays for the frames that follow.
  emscripten_set_main_loop_arg(&Frame, nullptr, 0, false);
}

}  // namespace qw

extern "C" {

EMSCRIPTEN_KEEPALIVE void qw_page_hidden(int hidden) {
  if (qw::g_app) qw::g_app->SetPaused(hidden != 0);
}

EMSCRIPTEN_KEEPALIVE const float* qw_tap_point(const char* name) {
  // Static so that the pointer stays valid after the return; the next successful call overwrites
  // both numbers.
  static float fractions[2];
  if (!qw::g_app || !name) return nullptr;
  qw::World& world = qw::g_app->GetWorld();
  qw::Button* button = qw::ButtonFinder::ByName(world, name);
  if (!button) button = qw::ButtonFinder::ByOperation(world, name);
  if (!button) return nullptr;
  std::optional<qw::Vec2> point = qw::ButtonFinder::TapPoint(*button);
  qw::Platform& platform = qw::g_app->GetPlatform();
  if (!point || platform.Width() <= 0 || platform.Height() <= 0) return nullptr;
  fractions[0] = point->x / static_cast<float>(platform.Width());
  // Turns a height measured from the bottom into one from the top: 240 of 960 becomes 0.75.
  fractions[1] = 1.0f - point->y / static_cast<float>(platform.Height());
  return fractions;
}

}  // extern "C"

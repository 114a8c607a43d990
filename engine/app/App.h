#pragma once
// The application: command line, asset store, world and the main loop. RunOneFrame runs exactly
// one frame and never blocks or sleeps, so a browser can drive it; Run is the native loop around it.

#include <chrono>
#include <memory>
#include <vector>

#include "app/AppOptions.h"
#include "scene/ComponentRegistry.h"
#include "scene/Resources.h"
#include "scene/World.h"

namespace qw {

class App {
 public:
  using Registration = void (*)(ComponentRegistry&);

  App(AppOptions options, const std::vector<Registration>& registrations);
  ~App();

  // Loads the start scene into the world; false (after logging why) when an asset is bad.
  bool Start();
  // One frame; false once the app should stop (frame limit reached or quit requested).
  bool RunOneFrame();
  // Native loop: frames until stopped; paces to about 60 frames a second when time is measured.
  int Run();
  // Prints a template as loaded to stdout; 0, or 1 when it does not load.
  int DumpTemplate(const std::string& path);
  // Asks the loop to stop after the current frame (window close, SIGINT/SIGTERM).
  void RequestQuit() { m_quitRequested = true; }

  World& GetWorld() { return *m_world; }
  Resources& GetResources() { return *m_resources; }
  const AppOptions& Options() const { return m_options; }

 private:
  float NextFrameTime();

  AppOptions m_options;
  ComponentRegistry m_registry;
  std::unique_ptr<Resources> m_resources;
  std::unique_ptr<World> m_world;
  std::chrono::steady_clock::time_point m_lastFrame;
  bool m_firstFrame = true;
  bool m_quitRequested = false;
  bool m_quitSent = false;
};

// The whole program: parses argv, starts the app and runs it; returns the process exit status
// (0 normal end, 1 a bad asset at start-up, 2 a bad command line).
int RunApplication(int argc, char** argv, const std::vector<App::Registration>& registrations);

}  // namespace qw

#pragma once
// The application: command line, asset store, world and the main loop. RunOneFrame runs exactly
// one frame and never blocks or sleeps, so a browser can drive it; Run is the native loop around it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/AppOptions.h"
#include "app/FrameClock.h"
#include "app/FramePacer.h"
#include "app/FrameStats.h"
#include "input/Input.h"
#include "input/InputRecorder.h"
#include "platform/Platform.h"
#include "prefs/PreferenceStore.h"
#include "scene/ComponentRegistry.h"
#include "scene/LaunchOptions.h"
#include "scene/Resources.h"
#include "scene/World.h"

namespace qw {

class Services;

class App {
 public:
  using Registration = void (*)(ComponentRegistry&);

  // Headless options get the null platform; otherwise give the window (CreateSdlPlatform).
  App(AppOptions options, const std::vector<Registration>& registrations, std::unique_ptr<Platform> platform = nullptr);
  ~App();

  // Reads the start scene and every registered start-up load; false (after logging why) when one
  // is bad. Touches nothing stored and no device, and uses only this app's own asset store, so it may
  // run on a worker thread while the window is made (nothing else may use the app meanwhile).
  bool ReadStartUpAssets();
  // Gives the app its window after construction (the null platform stood in until then): the
  // screen sizes and a recording's header follow the window's. Before the first frame; the scene
  // may already be made (on a worker thread while the window was made), and its components then
  // woke with the window size asked for.
  void UsePlatform(std::unique_ptr<Platform> platform);
  // Loads the start scene into the world (reading the start-up assets first unless that was done);
  // false (after logging why) when an asset is bad.
  bool Start();
  // One frame; false once the app should stop (frame limit reached or quit requested).
  bool RunOneFrame();
  // Native loop: frames until stopped; paces to about 60 frames a second when time is measured and
  // vsync is on (FramePacer), and runs flat out with a fixed frame time or --no-vsync.
  int Run();
  // Prints a template as loaded to stdout; 0, or 1 when it does not load.
  int DumpTemplate(const std::string& path);
  // Asks the loop to stop after the current frame (window close, SIGINT/SIGTERM).
  void RequestQuit() { m_quitRequested = true; }

  World& GetWorld() { return *m_world; }
  Input& GetInput() { return m_input; }
  Platform& GetPlatform() { return *m_platform; }
  // Exit status of the run so far: 1 once a screenshot could not be written, or the run ended
  // before the frame it was asked for.
  int Status() const;
  Resources& GetResources() { return *m_resources; }
  const AppOptions& Options() const { return m_options; }
  // True between the platform's pause (focus lost, minimised, sent to the background) and its
  // resume: frames then draw the still scene and step nothing, so game time stops.
  bool Paused() const { return m_paused; }
  // Goes to the background (or comes back) now, as the platform's pause does at the next frame: the
  // world and the sound hear it, and what is stored is saved. For a page hidden between frames,
  // which gets no further frame until it is shown again.
  void SetPaused(bool paused);
  // How Run spends the rest of each frame (paced to 60 a second, or flat out).
  const FramePacer& Pacer() const { return m_pacer; }
  // The world's state hash now (scene/StateHash.h), and the one taken when the run ended (before
  // the quit hooks; printed as "State hash: <16 hex digits>" when recording or replaying).
  std::uint64_t StateHash() const;
  std::optional<std::uint64_t> ExitStateHash() const { return m_exitHash; }
  // Runs with --frames: what the frames so far cost (nullptr without a frame limit).
  const FrameStats* Stats() const { return m_frameStats ? &*m_frameStats : nullptr; }
  // The run being recorded (--record), or nullptr.
  const InputRecorder* Recorder() const { return m_recorder.get(); }

 private:
  float NextFrameTime();
  void TakeScreenshot();
  // Logs a start-up moment the game noted: the frame presented last showed it.
  void LogShown(const char* what);
  // Logs the first frame that drew UI and the first with nothing left waiting for its first draw.
  void NoteDrawnMoments(std::int64_t frame);
  // Every component and the sound hear that the app went to the background or came back.
  void DeliverPause(bool paused);
  // Feeds the next recorded frame's pause change and input; its frame time.
  float ReplayFrame();
  void WriteRecording();
  // The run is over: its hash is taken (and printed) and the recording written.
  void EndRun();
  // One "Stats:" line (--log-stats): frames, game and real time, resident memory.
  void LogStats(const char* when) const;

  AppOptions m_options;
  std::unique_ptr<Platform> m_platform;
  Input m_input;
  LaunchOptions m_launch;
  FrameClock m_clock;
  FramePacer m_pacer;
  ComponentRegistry m_registry;
  std::unique_ptr<Resources> m_resources;
  // The player's stored values and the outside services: made by Start (a dump or a test that never
  // starts touches no stored file), and outliving the world.
  std::unique_ptr<PreferenceStore> m_prefs;
  std::unique_ptr<Services> m_services;
  std::unique_ptr<World> m_world;
  // What ReadStartUpAssets found: the start scene's template, or why start-up stops.
  Node* m_startScene = nullptr;
  bool m_assetsRead = false;
  bool m_standIn = false;  // the null platform stands in until UsePlatform gives the window
  bool m_sceneMade = false;
  void LogStarted() const;
  // Records the input from now on, in a file whose header holds this screen size.
  void StartRecording(int width, int height);
  static constexpr std::chrono::milliseconds kPausedPoll{50};
  bool m_paused = false;
  bool m_quitRequested = false;
  bool m_quitSent = false;
  int m_status = 0;
  bool m_screenshotTaken = false;
  std::int64_t m_presentedFrame = 0;  // the frame presented last, and when (for the start-up's moments)
  double m_presentedAt = 0.0;
  bool m_uiDrawn = false;
  bool m_everythingDrawn = false;
  std::vector<RGBA32> m_pixels;
  // --record and --replay.
  std::unique_ptr<InputRecorder> m_recorder;
  std::shared_ptr<const InputRecording> m_replay;
  std::size_t m_replayFrame = 0;
  std::filesystem::path m_replayData;  // the scratch data folder a replay runs on
  std::string m_replayRefusal;         // why the replay cannot run (Start says it)
  std::optional<std::uint64_t> m_exitHash;
  // --log-stats: when the run started (real time) and the game time of the next line.
  std::chrono::steady_clock::time_point m_started = std::chrono::steady_clock::now();
  double m_nextStats = 0;
  // Runs with a frame limit: their frame rate, CPU and draws, logged as one line at the end.
  std::optional<FrameStats> m_frameStats;
};

// The whole program: parses argv, starts the app and runs it; returns the process exit status
// (0 normal end, 1 a bad asset at start-up, 2 a bad command line).
// gameFlags are the game's own designer-tool flags, listed in --help after the engine's.
int RunApplication(int argc, char** argv, const std::vector<App::Registration>& registrations,
                   const std::vector<GameFlag>& gameFlags = {});

}  // namespace qw

#include "app/App.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "app/BrowserLoop.h"
#include "app/ReplaySetup.h"
#include "app/StartUpClock.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "audio/OpenAlBackend.h"
#include "core/HeapSettings.h"
#include "core/Log.h"
#include "core/LogFile.h"
#include "core/ProcessMemory.h"
#include "fracture/FractureComponents.h"
#include "gui/GuiComponents.h"
#include "particles/ParticleComponents.h"
#include "physics/PhysicsComponents.h"
#include "physics/PhysicsWorld.h"
#include "platform/PngWriter.h"
#include "render/RenderComponents.h"
#include "render/RenderScene.h"
#include "scene/StateHash.h"
#include "scene/TemplateJson.h"
#include "services/DisabledServices.h"
#include "services/InterstitialAd.h"
#include "services/RecordingServices.h"
#include "spline/SplineComponents.h"

#ifndef QW_ASSETS_DIR
#define QW_ASSETS_DIR "assets"
#endif
#ifndef QW_GENERATED_ASSETS_DIR
#define QW_GENERATED_ASSETS_DIR "generated"
#endif

namespace qw {

namespace {
volatile std::sig_atomic_t g_signalled = 0;
// Seconds a frame may spend on first draws of new states (GlRenderer::SetFirstDrawBudget): about a
// frame at 30 a second, so none of the first frames is long.
[[maybe_unused]] constexpr double kFirstDrawBudget = 0.03;
#ifndef __EMSCRIPTEN__
void OnSignal(int) { g_signalled = 1; }
#endif
}  // namespace

App::App(AppOptions options, const std::vector<Registration>& registrations, std::unique_ptr<Platform> platform)
    : m_options(std::move(options)),
      m_platform(std::move(platform)),
      m_clock(m_options.fixedDt),
      m_pacer(m_options.fixedDt, m_options.vsync) {
  if (!m_options.replay.empty()) {
    if (!m_options.replayInput) PrepareReplay(m_options, m_replayRefusal);
    m_replay = m_options.replayInput;
  }
  if (m_replay) {
    // A replay touches nothing stored: it runs on a scratch folder holding the record it started from.
    static std::atomic<int> replays{0};
    m_replayData = std::filesystem::temp_directory_path() /
                   ("qw-replay-" + std::to_string(::getpid()) + "-" + std::to_string(replays++));
    std::error_code ec;
    std::filesystem::remove_all(m_replayData, ec);
    std::filesystem::create_directories(m_replayData, ec);
    if (!m_replay->Header.StoredRecord.empty())
      std::ofstream(m_replayData / PreferenceStore::kFileName, std::ios::binary) << m_replay->Header.StoredRecord;
    m_options.dataDir = m_replayData.string();
  }
  if (!m_platform) {
    m_platform = std::make_unique<NullPlatform>(m_options.windowWidth, m_options.windowHeight);
    m_standIn = !m_options.headless;
  }
  if (m_options.frames >= 0) m_frameStats.emplace(m_options.frames);
  // The engine's own components are always there.
  RegisterRenderComponents(m_registry);
  RegisterPhysicsComponents(m_registry);
  RegisterFractureComponents(m_registry);
  RegisterParticleComponents(m_registry);
  RegisterAudioComponents(m_registry);
  RegisterServiceComponents(m_registry);
  RegisterGuiComponents(m_registry);
  RegisterSplineComponents(m_registry);
  for (Registration r : registrations) r(m_registry);
  if (m_options.assetsDir.empty()) m_options.assetsDir = QW_ASSETS_DIR;
  if (!m_options.seedGiven)
    m_options.seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  m_resources = std::make_unique<Resources>(m_options.assetsDir, m_registry);
  m_resources->AddFallbackRoot(QW_GENERATED_ASSETS_DIR);  // sounds and images the build makes
  m_resources->SetKeepsPixels(!m_options.headless);       // headless, nothing is ever drawn
  m_world = std::make_unique<World>(m_options.seed);
  m_world->SetResources(m_resources.get());
  m_world->SetService(&m_input);
  m_launch.Values = m_options.gameValues;
  m_launch.Headless = m_options.headless;
  m_world->SetService(&m_launch);
  m_world->AddSystem(m_input);
  m_input.SetScreenSize(static_cast<float>(m_platform->Width()), static_cast<float>(m_platform->Height()));
  RenderScene::Of(*m_world).SetScreenSize(m_platform->Width(), m_platform->Height());
  if (m_replay) {
    // The recorded input only, from the recorded screen size on (the devices and scripts are ignored).
    m_input.SetScreenSize(static_cast<float>(m_replay->Header.Width), static_cast<float>(m_replay->Header.Height));
    m_input.SetReplaying(true);
    return;
  }
  if (!m_options.touch.empty()) {
    std::string error;
    if (auto script = TouchScript::Parse(m_options.touch, error)) {
      m_input.SetTouchScript(*script);
    } else {
      Log::Error("Touches \"", m_options.touch, "\": ", error, "; nothing is touched");
    }
  }
  if (!m_options.record.empty()) StartRecording(m_platform->Width(), m_platform->Height());
  if (!m_options.hold.empty()) {
    std::string error;
    if (auto script = HoldScript::Parse(m_options.hold, error)) {
      m_input.SetHoldScript(*script);
    } else {
      Log::Error("Hold pattern \"", m_options.hold, "\": ", error, "; nothing is held");
    }
  }
}

App::~App() {
  if (m_recorder && m_recorder->Unwritten()) WriteRecording();
  m_input.SetListener(nullptr);
  m_world.reset();  // components may still read templates, the store and the services while shutting down
  m_services.reset();
  m_prefs.reset();
  m_resources.reset();
  if (!m_replayData.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(m_replayData, ec);
  }
}

bool App::ReadStartUpAssets() {
  m_assetsRead = true;
  m_startScene = nullptr;
  try {
    Node* scene = &m_resources->LoadTemplate(m_options.scene);
    for (ComponentRegistry::StartUpLoad load : m_registry.StartUpLoads()) load(*m_resources);
    m_startScene = scene;
  } catch (const AssetError& e) {
    Log::Error(e.what());
    return false;
  }
  StartUpClock::LogMoment("start-up assets read");
  return true;
}

void App::UsePlatform(std::unique_ptr<Platform> platform) {
  if (!platform) return;
  m_platform = std::move(platform);
  m_standIn = false;
  if (m_sceneMade) LogStarted();
  const int width = m_platform->Width(), height = m_platform->Height();
  RenderScene::Of(*m_world).SetScreenSize(width, height);
  if (m_replay) return;  // a replay keeps the recorded screen size
  m_input.SetScreenSize(static_cast<float>(width), static_cast<float>(height));
  if (m_recorder) StartRecording(width, height);  // the header holds the screen size
}

void App::StartRecording(int width, int height) {
  m_input.SetListener(nullptr);
  m_recorder = std::make_unique<InputRecorder>(RecordingHeaderFor(m_options, width, height));
  if (m_recorder->HeaderFits()) {
    m_input.SetListener(m_recorder.get());
  } else {
    Log::Error("Recording ", m_options.record,
               ": the scene, flags or stored record are too long for a replay file; nothing is recorded");
    m_recorder.reset();
  }
}

bool App::Start() {
  // Every asset start-up needs is read first: a bad one stops here with its one line, before any
  // stored file, service or sound device is touched and before a component wakes on defaults.
  if (!m_replayRefusal.empty()) {
    Log::Error(m_replayRefusal);
    return false;
  }
  if (!m_assetsRead) ReadStartUpAssets();
  if (!m_startScene) return false;
  Node* scene = m_startScene;
  m_prefs = std::make_unique<PreferenceStore>(m_options.dataDir);
  m_world->SetService(m_prefs.get());
  if (m_options.noServices || m_options.dataDir.empty())
    m_services = std::make_unique<DisabledServices>();
  else
    m_services = std::make_unique<RecordingServices>(m_options.dataDir);
  m_world->SetService<Services>(m_services.get());
  AudioSystem::Of(*m_world).SetBackend(SelectAudioBackend(m_options.headless, m_options.verbose));
  try {
    m_world->Instantiate(*scene);
  } catch (const AssetError& e) {
    Log::Error(e.what());
    return false;
  }
  m_sceneMade = true;
  if (!m_standIn) LogStarted();
  StartUpClock::LogMoment("scene made");
  m_started = std::chrono::steady_clock::now();
  m_nextStats = m_options.logStats;
  return true;
}

void App::LogStarted() const {
  Log::Info("Quillwave started: scene ", m_options.scene, ", seed ", m_options.seed, ", ", m_platform->Describe());
}

int App::DumpTemplate(const std::string& path) {
  try {
    std::string text = TemplateToJson(m_resources->LoadTemplate(path)).dump(2) + "\n";
    std::fputs(text.c_str(), stdout);
    return 0;
  } catch (const AssetError& e) {
    Log::Error(e.what());
    return 1;
  }
}

float App::NextFrameTime() { return m_clock.Next(std::chrono::steady_clock::now()); }

bool App::RunOneFrame() {
  if (g_signalled || m_launch.QuitRequested()) m_quitRequested = true;
  if (!m_quitRequested && !m_quitSent) {
    PlatformEvents events;
    m_platform->Poll(m_input, events);
    if (events.pauseChanged) SetPaused(events.paused);
    if (events.quit) m_quitRequested = true;  // the window is closing: no further frame
  }
  if (m_replay && m_replayFrame >= m_replay->Frames.size()) m_quitRequested = true;  // the recorded run ended here
  if (m_quitRequested || (m_options.frames >= 0 && m_world->GetTime().FrameCount() >= m_options.frames)) {
    if (!m_quitSent) {
      m_quitSent = true;
      EndRun();
      m_world->BroadcastQuit();
      if (m_prefs) m_prefs->Save();
    }
    return false;
  }

  RenderScene& scene = RenderScene::Of(*m_world);
  scene.SetScreenSize(m_platform->Width(), m_platform->Height());
  if (m_paused) {
    // In the background game time stands still: the scene is only drawn again, as it was, for a
    // window that is uncovered while it has no focus.
    m_platform->Render(scene);
    m_platform->Present();
    return true;
  }
  if (m_frameStats) m_frameStats->BeginFrame(FrameStats::Now());
  m_world->Step(m_replay ? ReplayFrame() : NextFrameTime());
  if (const char* shown = m_launch.TakeShownNote()) LogShown(shown);
  if (m_options.logStats > 0 && m_world->GetTime().GameTime() >= m_nextStats) {
    LogStats("");
    // Past the mark by more than a step (time scale, a long frame): the next one is still a step on.
    m_nextStats = std::max(m_nextStats + m_options.logStats, m_world->GetTime().GameTime());
  }
  m_platform->Render(scene);
  const std::int64_t frame = m_world->GetTime().FrameCount();
  if (!m_options.screenshot.empty() && frame == m_options.screenshotFrame) {
    TakeScreenshot();
    m_quitRequested = true;
  }
  m_platform->Present();
  if (frame == 1) m_platform->WaitUntilDrawn();  // timed as drawn, not only sent
  m_presentedFrame = frame;
  m_presentedAt = StartUpClock::SecondsSinceStart();
  if (frame == 1) StartUpClock::LogMoment("frame 1 drawn");
  if (!m_everythingDrawn) NoteDrawnMoments(frame);
  if (m_frameStats) m_frameStats->EndFrame(FrameStats::Now(), m_platform->LastFrameDraws());
  return true;
}

void App::NoteDrawnMoments(std::int64_t frame) {
  // The scene and UI may come in over the first frames (WindowOptions::firstDrawBudget).
  const DrawStats draws = m_platform->LastFrameDraws();
  char text[96];
  if (!m_uiDrawn && draws.uiDrawCalls > 0) {
    m_uiDrawn = true;
    std::snprintf(text, sizeof text, "the UI first drawn: frame %lld", static_cast<long long>(frame));
    StartUpClock::LogMoment(text);
  }
  if (draws.waiting == 0) {
    m_everythingDrawn = true;
    std::snprintf(text, sizeof text, "everything in view drawn: frame %lld", static_cast<long long>(frame));
    StartUpClock::LogMoment(text);
  }
}

void App::LogShown(const char* what) {
  const double since = StartUpClock::SecondsSinceStart();
  char text[192];
  std::snprintf(text, sizeof text, "%s: frame %lld drawn %.4f s after start (%.4f s ago)", what,
                static_cast<long long>(m_presentedFrame), m_presentedAt, since - m_presentedAt);
  StartUpClock::LogMoment(text);
}

void App::SetPaused(bool paused) {
  // A replay pauses where the recording did, not where this window does.
  if (m_replay || paused == m_paused || m_quitSent || !m_world) return;
  m_paused = paused;
  DeliverPause(paused);
  // A phone may end a game in the background without a word: what it stored is on disk first.
  if (paused && m_prefs) m_prefs->Save();
  if (!paused) m_clock.Resume();
  if (m_recorder) {
    m_recorder->NotePause(paused ? PauseChange::Paused : PauseChange::Resumed);
    if (paused) WriteRecording();
  }
}

void App::DeliverPause(bool paused) {
  m_world->BroadcastPause(paused);
  AudioSystem::Of(*m_world).SetPaused(paused);
}

float App::ReplayFrame() {
  const RecordedFrame& frame = m_replay->Frames[m_replayFrame++];
  if (frame.Pause == PauseChange::Paused || frame.Pause == PauseChange::PausedAndResumed) DeliverPause(true);
  if (frame.Pause == PauseChange::Resumed || frame.Pause == PauseChange::PausedAndResumed) DeliverPause(false);
  for (std::uint32_t i = 0; i < frame.EventCount; ++i) m_input.Replay(m_replay->Events[frame.FirstEvent + i]);
  return frame.FrameTime;
}

void App::WriteRecording() {
  std::string error;
  if (m_recorder->Recording().WriteFile(m_options.record, error)) {
    m_recorder->MarkWritten();
    return;
  }
  Log::Error("Recording ", m_options.record, ": ", error);
  m_status = 1;
}

void App::LogStats(const char* when) const {
  const Time& time = m_world->GetTime();
  const ProcessMemory memory = ReadProcessMemory();
  const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
  Log::Info("Stats", when, ": frame ", time.FrameCount(), ", game time ", time.GameTime(), " s, real time ", real,
            " s, resident ", memory.residentKiB, " kB, peak ", memory.peakResidentKiB, " kB");
  if (const PhysicsWorld* physics = m_world->GetService<PhysicsWorld>()) {
    const PhysicsWorld::PoolUse pools = physics->MostPoolUse();
    Log::Info("Bullet's pools", when, ", most in use: ", pools.manifolds, " of ", pools.manifoldRoom, " manifolds, ",
              pools.algorithms, " of ", pools.algorithmRoom, " algorithms");
  }
}

void App::EndRun() {
  if (m_options.logStats > 0) LogStats(" at the end");
  m_exitHash = StateHash();
  if (m_frameStats)
    if (std::string line = m_frameStats->Line(); !line.empty()) Log::Info(line);
  if (m_recorder || m_replay) Log::Info("State hash: ", FormatStateHash(*m_exitHash));
  if (m_recorder) {
    WriteRecording();
    Log::Info("Recording of ", m_recorder->Recording().Frames.size(), " frames written to ", m_options.record);
  }
}

std::uint64_t App::StateHash() const { return HashWorldState(*m_world); }

void App::TakeScreenshot() {
  m_screenshotTaken = true;
  std::string error;
  if (!m_platform->ReadPixels(m_pixels)) {
    error = "nothing is drawn headless";
  } else if (WritePng(m_options.screenshot, m_pixels, m_platform->Width(), m_platform->Height(), error)) {
    Log::Info("Screenshot of frame ", m_options.screenshotFrame, " written to ", m_options.screenshot, " (",
              m_platform->Width(), "x", m_platform->Height(), ")");
    return;
  }
  Log::Error("Screenshot ", m_options.screenshot, ": ", error);
  m_status = 1;
}

int App::Status() const {
  if (!m_options.screenshot.empty() && !m_screenshotTaken && m_quitSent) {
    // The run ended (window closed, signal) before the frame to photograph: nothing was written.
    return 1;
  }
  return std::max(m_status, m_launch.ExitStatus());
}

int App::Run() {
  m_pacer.Begin(std::chrono::steady_clock::now());
  while (RunOneFrame()) {
    if (m_paused) {
      std::this_thread::sleep_for(kPausedPoll);  // nothing moves: look for the way back now and then
      m_pacer.Begin(std::chrono::steady_clock::now());
    } else if (auto until = m_pacer.After(std::chrono::steady_clock::now())) {
      std::this_thread::sleep_until(*until);
    }
  }
  if (!m_options.screenshot.empty() && !m_screenshotTaken)
    Log::Error("Screenshot ", m_options.screenshot, ": the run ended before frame ", m_options.screenshotFrame,
               "; nothing was written");
  return Status();
}

int RunApplication(int argc, char** argv, const std::vector<App::Registration>& registrations,
                   const std::vector<GameFlag>& gameFlags) {
  HeapSettings::Apply();  // before the first large block
  std::vector<std::string> args(argv + 1, argv + argc);
  ParsedOptions parsed = ParseAppOptions(args, gameFlags);
  if (!parsed.options) {
    std::fprintf(stderr, "quillwave: %s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options->help) {
    std::fputs(AppUsage(gameFlags).c_str(), stdout);
    return 0;
  }
  // The console gets warnings and errors; information lines only with --verbose. Put back at the
  // end, for a test that runs the program inside its own process (the browser's game outlives this
  // function, and keeps its level).
  struct ConsoleLevel {
    LogLevel before = Log::MinLevel();
    bool restore = true;
    ~ConsoleLevel() {
      if (restore) Log::SetMinLevel(before);
    }
  } consoleLevel;
  Log::SetMinLevel(parsed.options->verbose ? LogLevel::Info : LogLevel::Warning);
  if (!parsed.options->dumpTemplate.empty()) {  // a dump touches no stored file, the log's included
    App app(*parsed.options, registrations);
    return app.DumpTemplate(parsed.options->dumpTemplate);
  }
  // Before the window and the log: a replay runs at the recorded size, and one refused leaves no
  // log behind.
  if (!parsed.options->replay.empty()) {
    std::string error;
    if (!PrepareReplay(*parsed.options, error)) {
      std::fprintf(stderr, "quillwave: %s\n", error.c_str());
      return 1;
    }
  }
  // Every line of the run, the window's and the sound device's included, is kept in the data
  // folder; the previous run's log is kept beside it.
  // In the browser the developer console is the log: a log file in the stored folder would be
  // copied to the page's storage at every flush.
  std::optional<LogFile> logFile;
#ifndef __EMSCRIPTEN__
  if (!parsed.options->dataDir.empty())
    logFile.emplace(std::filesystem::path(parsed.options->dataDir) / "quillwave.log");
#endif
  // The app (its asset store and world) is made first, so that natively the start-up assets are
  // read and the scene made on a worker thread while this one makes the window and GL context:
  // loading and setting up the GL driver is most of the time before the first frame, and the scene
  // needs no GL until it is drawn (meshes and textures upload at their first draw). The page has
  // one thread and makes the scene after the window.
  std::unique_ptr<App> app = std::make_unique<App>(*parsed.options, registrations);
  bool started = false, startTried = false;
#ifndef __EMSCRIPTEN__
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // With a display to try, the scene is made there too (its services and sound device are then
  // touched even if the window fails after all); with none, the run ends with one line, and only
  // the assets are read.
  std::thread reading;
  std::string noDisplay;
  if (!parsed.options->headless) {
    WindowOptions asked;
    asked.offscreenWithoutDisplay = !parsed.options->screenshot.empty();
    const bool sceneToo = SdlDisplayFound(asked, noDisplay);
    startTried = sceneToo;
    reading = std::thread([&app, &started, sceneToo] {
      if (sceneToo)
        started = app->Start();
      else
        app->ReadStartUpAssets();
    });
  }
  struct Joined {
    std::thread& thread;
    ~Joined() {
      if (thread.joinable()) thread.join();
    }
  } joined{reading};
#endif
  std::unique_ptr<Platform> platform;
  if (!parsed.options->headless) {
    WindowOptions window;
    window.width = parsed.options->windowWidth;
    window.height = parsed.options->windowHeight;
    window.vsync = parsed.options->vsync && parsed.options->fixedDt <= 0.0f;
    window.offscreenWithoutDisplay = !parsed.options->screenshot.empty();
    window.multisample = parsed.options->multisample;
#ifndef __EMSCRIPTEN__
    // The first frame shows at once and the scene comes in over the next few, each kept short,
    // while the software renderer builds its code; a screenshot needs everything in its frame.
    if (parsed.options->screenshot.empty()) window.firstDrawBudget = kFirstDrawBudget;
#endif
    window.api = parsed.options->gl == "es"     ? WindowOptions::Api::ES
                 : parsed.options->gl == "core" ? WindowOptions::Api::Core
                                                : WindowOptions::Api::Auto;
    std::string error;
    platform = CreateSdlPlatform(window, error);
    if (platform) StartUpClock::LogMoment("window and GL context made");
#ifndef __EMSCRIPTEN__
    if (reading.joinable()) reading.join();
#endif
    if (!platform) {
      std::fprintf(stderr,
                   "quillwave: cannot open a window: %s; run with --headless, under xvfb-run, or with "
                   "SDL_VIDEODRIVER=offscreen\n",
                   error.c_str());
      return 1;
    }
  }

  app->UsePlatform(std::move(platform));
  if (!startTried) started = app->Start();
  if (!started) return 1;
#ifdef __EMSCRIPTEN__
  consoleLevel.restore = false;
  RunInBrowser(std::move(app));
  return 0;
#else
  return app->Run();
#endif
}

}  // namespace qw

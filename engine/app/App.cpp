#include "app/App.h"

#include <csignal>
#include <cstdio>
#include <thread>

#include "core/Log.h"
#include "scene/TemplateJson.h"

#ifndef QW_ASSETS_DIR
#define QW_ASSETS_DIR "assets"
#endif

namespace qw {

namespace {
volatile std::sig_atomic_t g_signalled = 0;
void OnSignal(int) { g_signalled = 1; }

constexpr float kMaxFrameTime = 0.1f;  // a long stall (debugger, window drag) counts as one slow frame
constexpr float kPacedFrameTime = 1.0f / 60.0f;
}  // namespace

App::App(AppOptions options, const std::vector<Registration>& registrations) : m_options(std::move(options)) {
  for (Registration r : registrations) r(m_registry);
  if (m_options.assetsDir.empty()) m_options.assetsDir = QW_ASSETS_DIR;
  if (!m_options.seedGiven)
    m_options.seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  m_resources = std::make_unique<Resources>(m_options.assetsDir, m_registry);
  m_world = std::make_unique<World>(m_options.seed);
  m_world->SetResources(m_resources.get());
}

App::~App() {
  m_world.reset();  // components may still read templates while shutting down
  m_resources.reset();
}

bool App::Start() {
  try {
    Node& scene = m_resources->LoadTemplate(m_options.scene);
    m_world->Instantiate(scene);
  } catch (const AssetError& e) {
    Log::Error(e.what());
    return false;
  }
  Log::Info("Quillwave started: scene ", m_options.scene, ", seed ", m_options.seed,
            m_options.headless ? ", headless" : "");
  return true;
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

float App::NextFrameTime() {
  if (m_options.fixedDt > 0.0f) return m_options.fixedDt;
  auto now = std::chrono::steady_clock::now();
  float dt = m_firstFrame ? 0.0f : std::chrono::duration<float>(now - m_lastFrame).count();
  m_lastFrame = now;
  m_firstFrame = false;
  return dt < kMaxFrameTime ? dt : kMaxFrameTime;
}

bool App::RunOneFrame() {
  if (g_signalled) m_quitRequested = true;
  if (m_quitRequested || (m_options.frames >= 0 && m_world->GetTime().FrameCount() >= m_options.frames)) {
    if (!m_quitSent) {
      m_quitSent = true;
      m_world->BroadcastQuit();
    }
    return false;
  }
  m_world->Step(NextFrameTime());
  return true;
}

int App::Run() {
  auto frameStart = std::chrono::steady_clock::now();
  while (RunOneFrame()) {
    if (m_options.fixedDt > 0.0f) continue;  // deterministic runs go as fast as they can
    frameStart +=
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<float>(kPacedFrameTime));
    auto now = std::chrono::steady_clock::now();
    if (frameStart > now) {
      std::this_thread::sleep_until(frameStart);
    } else {
      frameStart = now;
    }
  }
  return 0;
}

int RunApplication(int argc, char** argv, const std::vector<App::Registration>& registrations) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ParsedOptions parsed = ParseAppOptions(args);
  if (!parsed.options) {
    std::fprintf(stderr, "quillwave: %s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options->help) {
    std::fputs(AppUsage().c_str(), stdout);
    return 0;
  }
  if (!parsed.options->dumpTemplate.empty()) {
    App app(*parsed.options, registrations);
    return app.DumpTemplate(parsed.options->dumpTemplate);
  }
  if (!parsed.options->headless)
    Log::Info("This build has no window yet; running headless (use --headless to say so).");

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  App app(*parsed.options, registrations);
  if (!app.Start()) return 1;
  return app.Run();
}

}  // namespace qw

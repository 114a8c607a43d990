#include <fstream>
#include <string>

#include "GameComponents.h"
#include "audio/AudioSource.h"
#include "core/Log.h"
#include "fracture/FractureComponents.h"
#include "fuzz/FuzzTargets.h"
#include "fuzz/ScratchFolder.h"
#include "gui/GuiComponents.h"
#include "gui/Sprite.h"
#include "particles/ParticleComponents.h"
#include "physics/PhysicsComponents.h"
#include "physics/PhysicsMaterial.h"
#include "render/Material.h"
#include "render/MeshAsset.h"
#include "render/RenderComponents.h"
#include "scene/ComponentRegistry.h"
#include "scene/Node.h"
#include "scene/Resources.h"
#include "services/InterstitialAd.h"
#include "spline/SplineComponents.h"

namespace qw::fuzz {

namespace {

// Every component the game's templates may name, as the application registers them.
const ComponentRegistry& Registry() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    RegisterRenderComponents(r);
    RegisterPhysicsComponents(r);
    RegisterFractureComponents(r);
    RegisterParticleComponents(r);
    RegisterAudioComponents(r);
    RegisterServiceComponents(r);
    RegisterGuiComponents(r);
    RegisterSplineComponents(r);
    RegisterGameComponents(r);
    return r;
  }();
  return registry;
}

// The kinds of designer file, by the first byte of the input (modulo their number). The file is
// written as <folder>/Input.json; references to other assets find the shipped ones and those the
// build makes (the boats' meshes, the sounds).
struct Kind {
  const char* folder;
  void (*load)(Resources& resources, std::string_view path);
};
constexpr Kind kKinds[] = {
    {"scenes", [](Resources& r, std::string_view path) { r.LoadTemplate(path); }},
    {"tracks", [](Resources& r, std::string_view path) { r.LoadTemplate(path); }},
    {"meshes", [](Resources& r, std::string_view path) { r.Load<Mesh>(path); }},
    {"materials", [](Resources& r, std::string_view path) { r.Load<Material>(path); }},
    {"sprites", [](Resources& r, std::string_view path) { r.Load<SpriteSet>(path); }},
    {"physics", [](Resources& r, std::string_view path) { r.Load<PhysicsMaterial>(path); }},
};

}  // namespace

Outcome AssetJson(std::string_view bytes) {
  if (bytes.empty()) return Outcome::Refused;
  const Kind& kind = kKinds[static_cast<unsigned char>(bytes[0]) % std::size(kKinds)];
  bytes.remove_prefix(1);

  const std::filesystem::path& root = ScratchFolder("asset");
  EmptyFolder(root);
  std::filesystem::create_directories(root / kind.folder);
  std::ofstream(root / kind.folder / "Input.json", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  LogCapture log;  // loaders may warn; the outcome is the load itself
  Resources resources(root, Registry());
  resources.AddFallbackRoot(QW_ASSETS_DIR);
  resources.AddFallbackRoot(QW_GENERATED_ASSETS_DIR);  // the meshes, sounds and images the build makes
  try {
    kind.load(resources, std::string(kind.folder) + "/Input");
  } catch (const AssetError& e) {
    const std::string message = e.what();
    Expect(!message.empty(), "an asset error says what is wrong");
    if (e.GetKind() == AssetError::Kind::Invalid)
      Expect(message.find(".json") != std::string::npos, "an invalid asset's error names its file");
    return Outcome::Refused;
  }
  return Outcome::Accepted;
}

}  // namespace qw::fuzz

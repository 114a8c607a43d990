#pragma once
// What one world draws: its enabled cameras, mesh renderers and lights (they register themselves
// when enabled, so drawing never walks the tree), the global light settings and the size of the
// screen in pixels. Reached through the world: RenderScene::Of(world).

#include <vector>

#include "core/Math.h"
#include "render/Drawable.h"

namespace qw {

class Camera;
class Light;
class MeshRenderer;
class World;

struct RenderSettings {
  RGBA AmbientLight{0.45f, 0.45f, 0.5f, 1.0f};  // added to every lit surface
  RGBA SkyTop{0x8F / 255.0f, 0xD3 / 255.0f, 1.0f, 1.0f};
  RGBA SkyHorizon{0xF2 / 255.0f, 0xFB / 255.0f, 1.0f, 1.0f};
  // Distance fog of perspective cameras: surfaces mix towards FogColor from FogStart to FogEnd
  // (distance from the camera, world units); none when FogEnd is not beyond FogStart.
  RGBA FogColor{0xF2 / 255.0f, 0xFB / 255.0f, 1.0f, 1.0f};
  float FogStart = 0.0f;
  float FogEnd = 0.0f;
};

class RenderScene {
 public:
  RenderScene();
  static RenderScene& Of(World& world);

  RenderSettings& Settings() { return m_settings; }
  const RenderSettings& Settings() const { return m_settings; }

  // Drawable size in pixels (the window's; the --window size when headless).
  int ScreenWidth() const { return m_width; }
  int ScreenHeight() const { return m_height; }
  void SetScreenSize(int width, int height);

  // The first enabled camera marked main; nullptr when none is (a camera marked not main, such as
  // the UI's, never stands in). While a scene is waking (World::IsWaking) its cameras are not listed
  // yet, so the lookup then also searches the world's active nodes for an enabled main camera:
  // components can find it from Awake. Otherwise it reads only the list of enabled cameras.
  Camera* MainCamera() const;
  // The first enabled light; the renderer uses one directional light.
  Light* MainLight() const { return m_lights.empty() ? nullptr : m_lights.front(); }

  const std::vector<Camera*>& Cameras() const { return m_cameras; }
  const std::vector<MeshRenderer*>& Renderers() const { return m_renderers; }
  // Meshes drawn without a node (particles, trails, debris); see Drawable.
  const std::vector<Drawable*>& Drawables() const { return m_drawables; }

  // Called by the components from OnEnable / OnDisable.
  void Add(Camera& camera);
  void Remove(Camera& camera);
  void Add(MeshRenderer& renderer);
  void Remove(MeshRenderer& renderer);
  void Add(Light& light);
  void Remove(Light& light);
  // The owner keeps the drawable alive until it removes it.
  void Add(Drawable& drawable);
  void Remove(Drawable& drawable);

 private:
  template <class T>
  static void AddToSlot(std::vector<T*>& list, T& item);
  template <class T>
  static void RemoveFromSlot(std::vector<T*>& list, T& item);

  RenderSettings m_settings;
  World* m_world = nullptr;  // the world it was last reached through (RenderScene::Of)
  int m_width = 540;
  int m_height = 960;
  std::vector<Camera*> m_cameras;
  std::vector<MeshRenderer*> m_renderers;
  std::vector<Light*> m_lights;
  std::vector<Drawable*> m_drawables;
};

}  // namespace qw

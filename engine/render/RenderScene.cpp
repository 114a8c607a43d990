#include "render/RenderScene.h"

#include <algorithm>

#include "render/Camera.h"
#include "render/MeshRenderer.h"
#include "scene/World.h"

namespace qw {

RenderScene::RenderScene() {
  m_cameras.reserve(8);
  m_renderers.reserve(4096);
  m_lights.reserve(4);
  m_drawables.reserve(512);
}

RenderScene& RenderScene::Of(World& world) {
  RenderScene& scene = world.EnsureService<RenderScene>();
  scene.m_world = &world;
  return scene;
}

void RenderScene::SetScreenSize(int width, int height) {
  m_width = std::max(width, 1);
  m_height = std::max(height, 1);
}

namespace {
// An enabled main camera on an active node, depth-first pre-order: while a tree wakes, one that has
// not had OnEnable yet.
Camera* FindMainCamera(const Node& node) {
  for (std::size_t i = 0; i < node.ComponentCount(); ++i)
    if (auto* camera = dynamic_cast<Camera*>(node.ComponentAt(i)); camera && camera->IsMain && camera->Enabled())
      return camera;
  for (std::size_t i = 0; i < node.ChildCount(); ++i)
    if (const Node* child = node.Child(i); child->ActiveInHierarchy())
      if (Camera* camera = FindMainCamera(*child)) return camera;
  return nullptr;
}
}  // namespace

Camera* RenderScene::MainCamera() const {
  for (Camera* c : m_cameras)
    if (c->IsMain) return c;
  if (m_world && m_world->IsWaking()) return FindMainCamera(m_world->Root());
  return nullptr;
}

namespace {
template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
// Order is kept (draw order of equal keys, and which camera or light comes first, must not
// depend on who was disabled last).
template <class T>
void RemoveKeepingOrder(std::vector<T*>& list, T& item) {
  if (auto it = std::find(list.begin(), list.end(), &item); it != list.end()) list.erase(it);
}
}  // namespace

void RenderScene::Add(Camera& camera) { AddOnce(m_cameras, camera); }
void RenderScene::Remove(Camera& camera) { RemoveKeepingOrder(m_cameras, camera); }
// Renderers come and go by the thousand when a level is set up: each knows its slot, and removal
// moves the last one into it (the renderer sorts what it draws anyway).
template <class T>
void RenderScene::AddToSlot(std::vector<T*>& list, T& item) {
  if (item.m_sceneSlot >= 0) return;
  item.m_sceneSlot = static_cast<int>(list.size());
  list.push_back(&item);
}
template <class T>
void RenderScene::RemoveFromSlot(std::vector<T*>& list, T& item) {
  int slot = item.m_sceneSlot;
  if (slot < 0 || slot >= static_cast<int>(list.size()) || list[static_cast<std::size_t>(slot)] != &item) return;
  T* last = list.back();
  list[static_cast<std::size_t>(slot)] = last;
  last->m_sceneSlot = slot;
  list.pop_back();
  item.m_sceneSlot = -1;
}

void RenderScene::Add(MeshRenderer& renderer) { AddToSlot(m_renderers, renderer); }
void RenderScene::Remove(MeshRenderer& renderer) { RemoveFromSlot(m_renderers, renderer); }
void RenderScene::Add(Drawable& drawable) { AddToSlot(m_drawables, drawable); }
void RenderScene::Remove(Drawable& drawable) { RemoveFromSlot(m_drawables, drawable); }
void RenderScene::Add(Light& light) { AddOnce(m_lights, light); }
void RenderScene::Remove(Light& light) { RemoveKeepingOrder(m_lights, light); }

}  // namespace qw

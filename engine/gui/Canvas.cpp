#include "gui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "gui/Button.h"
#include "gui/Graphic.h"
#include "input/Input.h"
#include "render/Camera.h"
#include "render/RenderScene.h"
#include "scene/Layers.h"

namespace qw {

Camera* Canvas::UICamera() const { return m_camera.Get(); }

namespace {
// The made UI camera sits this far behind the canvas plane, looking at it.
constexpr float kCameraDistance = 500.0f;
}  // namespace

void Canvas::CheckFields() const {
  if (!(ReferenceWidth > 0.0f)) throw FieldError("ReferenceWidth", "must be above 0");
  if (!(ReferenceHeight > 0.0f)) throw FieldError("ReferenceHeight", "must be above 0");
  if (!(MatchWidthOrHeight >= 0.0f && MatchWidthOrHeight <= 1.0f))
    throw FieldError("MatchWidthOrHeight", "must lie in 0..1");
  if (!(SafeMargin >= 0.0f && SafeMargin < 0.5f)) throw FieldError("SafeMargin", "must lie in 0..0.5 (excluded)");
  if (ScaleMode == static_cast<CanvasScaleMode>(-1))
    throw FieldError("ScaleMode", "expected one of MatchWidthOrHeight, Expand");
  if (RenderMode == static_cast<CanvasRenderMode>(-1))
    throw FieldError("RenderMode", "expected one of ScreenSpace, WorldSpace");
  if (!(Size.x >= 0.0f && Size.y >= 0.0f && std::isfinite(Size.x) && std::isfinite(Size.y)))
    throw FieldError("Size", "must be finite and not negative");
  if (!(WorldScale > 0.0f && std::isfinite(WorldScale))) throw FieldError("WorldScale", "must be above 0 and finite");
  if (RenderQueue <= Material::kLastOpaqueQueue || RenderQueue > kMaxRenderQueue)
    throw FieldError("RenderQueue", "must lie in 2501..5000 (the transparent pass)");
}

float Canvas::ScaleFactorFor(Vec2 screen, Vec2 reference, float matchWidthOrHeight) {
  // Blending the logarithms keeps the scale symmetric: twice as wide and half as tall gives 1.
  const float byWidth = std::log2(std::max(screen.x, 1.0f) / std::max(reference.x, 1e-3f));
  const float byHeight = std::log2(std::max(screen.y, 1.0f) / std::max(reference.y, 1e-3f));
  return std::exp2(byWidth + (byHeight - byWidth) * std::clamp(matchWidthOrHeight, 0.0f, 1.0f));
}

float Canvas::ExpandScaleFactorFor(Vec2 screen, Vec2 reference) {
  return std::min(std::max(screen.x, 1.0f) / std::max(reference.x, 1e-3f),
                  std::max(screen.y, 1.0f) / std::max(reference.y, 1e-3f));
}

void Canvas::Awake() {
  m_worldSpace = RenderMode == CanvasRenderMode::WorldSpace;
  m_sortGroup = CanvasSystem::Of(GetWorld()).Made();
  // A label in the world holds a few graphics; the screen's canvas holds every panel.
  m_graphics.reserve(m_worldSpace ? 16 : 256);
  m_hittable.reserve(m_worldSpace ? 16 : 256);
  if (m_worldSpace) return;  // drawn by the scene's cameras
  Node& node = GetNode();
  for (std::size_t i = 0; i < node.ChildCount() && !m_camera; ++i) m_camera = node.Child(i)->GetComponent<Camera>();
  if (!m_camera) {
    Node& eye = GetWorld().CreateNode("UICamera", &node);
    eye.SetLayer(Layers::UI);
    eye.SetLocalPosition(Vec3(0.0f, 0.0f, -kCameraDistance));
    Camera& camera = eye.AddComponent<Camera>();
    camera.NearClip = 1.0f;
    camera.FarClip = kCameraDistance * 2.0f;
    camera.Clear = ClearMode::DepthOnly;
    camera.IsMain = false;
    camera.Layers = {"UI"};
    camera.RefreshLayers();
    m_camera = &camera;
  }
  if (Camera* camera = m_camera.Get()) {
    camera->Orthographic = true;
    camera->Depth = CameraDepth;
    camera->IsMain = false;  // one the template gives too: the UI's camera never stands in for the game's
  }
}

void Canvas::OnEnable() { CanvasSystem::Of(GetWorld()).Add(*this); }

void Canvas::OnDisable() {
  CanvasSystem::Of(GetWorld()).Remove(*this);
  if (Button* pressed = m_pressed.Get()) pressed->SetPressed(false);
  m_pressed.Reset();
}

Vec3 Canvas::ScreenToWorldPoint(Vec2 screen) const {
  const Vec2 local = m_rect.Min() + screen / m_scale;
  return GetNode().TransformPoint(Vec3(local, 0.0f));
}

Vec2 Canvas::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 local = GetNode().InverseTransformPoint(world);
  return (Vec2(local) - m_rect.Min()) * m_scale;
}

float Canvas::ScaleFactorNow() const {
  if (m_worldSpace) return m_scale;
  const RenderScene& scene = RenderScene::Of(GetWorld());
  const Vec2 screen(static_cast<float>(scene.ScreenWidth()), static_cast<float>(scene.ScreenHeight()));
  const Vec2 reference(ReferenceWidth, ReferenceHeight);
  return ScaleMode == CanvasScaleMode::Expand ? ExpandScaleFactorFor(screen, reference)
                                              : ScaleFactorFor(screen, reference, MatchWidthOrHeight);
}

void Canvas::Layout() {
  if (m_worldSpace) {
    PlaceInWorld();
  } else {
    const RenderScene& scene = RenderScene::Of(GetWorld());
    const Vec2 screen(static_cast<float>(scene.ScreenWidth()), static_cast<float>(scene.ScreenHeight()));
    m_scale = ScaleFactorNow();
    const Vec2 size = screen / m_scale;
    m_rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    if (Camera* camera = m_camera.Get()) camera->OrthographicSize = size.y * 0.5f * GetNode().LossyScale().y;
  }

  m_graphics.clear();
  m_hittable.clear();
  m_order = 0;
  LayoutChildren(GetNode(), m_rect, 1.0f);
}

void Canvas::PlaceInWorld() {
  Node& node = GetNode();
  // The canvas owns its node's scale: canvas units below it come out WorldScale world units.
  const float worldScale = std::isfinite(WorldScale) && WorldScale > 0.0f ? WorldScale : 1.0f;
  if (node.LocalScale() != Vec3(worldScale)) node.SetLocalScale(Vec3(worldScale));
  const Vec2 size = glm::max(Size, Vec2(0.0f));
  m_rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};

  // Pixels per canvas unit where the main camera sees the canvas, for the size text is baked at.
  m_scale = 1.0f;
  const Camera* camera = RenderScene::Of(GetWorld()).MainCamera();
  if (!camera) return;
  const Node& eye = camera->GetNode();
  float viewHeight;  // world units across the screen's height at the canvas
  if (camera->Orthographic) {
    viewHeight = 2.0f * camera->OrthographicSize;
  } else {
    const float distance = std::max(glm::dot(node.Position() - eye.Position(), eye.Forward()), camera->NearClip);
    const float fov = std::clamp(camera->FieldOfView, 1.0f, 179.0f);
    viewHeight = 2.0f * distance * std::tan(glm::radians(fov) * 0.5f);
  }
  const float scale = static_cast<float>(camera->PixelHeight()) / viewHeight * std::fabs(node.LossyScale().y);
  if (std::isfinite(scale) && scale > 0.0f) m_scale = scale;
}

void Canvas::LayoutChildren(Node& node, const UiRect& parentRect, float alpha) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    Node& child = *node.Child(i);
    if (!child.ActiveInHierarchy()) continue;
    // A canvas below this one (a label in the world below a racer below the screen's tree, say)
    // lays out its own tree.
    if (const Canvas* inner = child.GetComponent<Canvas>(); inner && inner->Enabled()) continue;
    UiRect rect = parentRect;  // a plain node (a folder) hands its parent's rect down
    if (RectTransform* transform = child.GetComponent<RectTransform>()) {
      transform->Layout(*this, parentRect, SafeInset());
      rect = transform->Rect();
    }
    float a = alpha;
    if (const CanvasGroup* group = child.GetComponent<CanvasGroup>(); group && group->Enabled())
      a *= std::clamp(group->Alpha, 0.0f, 1.0f);
    for (std::size_t c = 0; c < child.ComponentCount(); ++c) {
      auto* graphic = dynamic_cast<Graphic*>(child.ComponentAt(c));
      if (!graphic || !graphic->Enabled()) continue;
      graphic->Refresh(*this, m_order++, a);
      m_graphics.push_back(graphic);
      m_hittable.push_back(a > 0.0f);
    }
    LayoutChildren(child, rect, a);
  }
}

void Canvas::Forget(const Graphic& graphic) {
  for (Graphic*& g : m_graphics)
    if (g == &graphic) g = nullptr;
}

Graphic* Canvas::Raycast(Vec2 screen) const {
  const Vec3 world = ScreenToWorldPoint(screen);
  for (std::size_t i = m_graphics.size(); i-- > 0;) {
    Graphic* g = m_graphics[i];
    if (!g || !m_hittable[i] || !g->RaycastTarget || !g->IsActiveAndEnabled()) continue;
    const RectTransform* rect = g->GetRectTransform();
    if (!rect || !rect->ContainsWorldPoint(world)) continue;
    if (const Button* button = g->GetNode().GetComponentInParent<Button>();
        button && button->IsActiveAndEnabled() && !button->Interactable)
      continue;
    return g;
  }
  return nullptr;
}

Button* Canvas::ButtonAt(Vec2 screen) const {
  const Graphic* hit = Raycast(screen);
  Button* button = hit ? hit->GetNode().GetComponentInParent<Button>() : nullptr;
  return button && button->IsActiveAndEnabled() && button->Interactable ? button : nullptr;
}

void Canvas::PointerDown(Vec2 screen) {
  PointerCancel();
  if (Button* button = ButtonAt(screen)) {
    m_pressed = button;
    button->SetPressed(true);
  }
}

void Canvas::PointerUp(Vec2 screen) {
  Button* button = m_pressed.Get();
  m_pressed.Reset();
  if (!button) return;
  button->SetPressed(false);
  if (ButtonAt(screen) == button) button->Click();
}

void Canvas::PointerCancel() {
  if (Button* button = m_pressed.Get()) button->SetPressed(false);
  m_pressed.Reset();
}

void Canvas::Update() {
  if (m_worldSpace) return;  // a label in the world takes no presses
  const Input& input = Input::Of(GetWorld());
  const bool pressed = input.WasPressedThisFrame(), released = input.WasReleasedThisFrame();
  // Both edges in one frame: a tap when the screen is free again, else a release and a new press.
  if (pressed && released && !input.IsScreenHeld()) {
    PointerDown(input.PressPosition());
    PointerUp(input.ReleasePosition());
    return;
  }
  if (released) PointerUp(input.ReleasePosition());
  // The click may have closed the canvas: a disabled one takes no new press (nothing would release it).
  if (!IsActiveAndEnabled()) return;
  if (pressed) PointerDown(input.PressPosition());
  // Dragging off the button (or the button going away) gives up the press.
  if (m_pressed && input.IsScreenHeld() && ButtonAt(input.PointerPosition()) != m_pressed.Get()) PointerCancel();
}

CanvasSystem& CanvasSystem::Of(World& world) {
  if (auto* existing = world.GetService<CanvasSystem>()) return *existing;
  CanvasSystem& system = world.EnsureService<CanvasSystem>();
  world.AddSystem(system);
  return system;
}

int CanvasSystem::Made() {
  ++m_made;
  if (m_canvases.capacity() < static_cast<std::size_t>(m_made))
    m_canvases.reserve(std::max(m_canvases.capacity() * 2, static_cast<std::size_t>(m_made)));
  return m_made;
}

void CanvasSystem::Add(Canvas& canvas) {
  if (std::find(m_canvases.begin(), m_canvases.end(), &canvas) == m_canvases.end()) m_canvases.push_back(&canvas);
}

void CanvasSystem::Remove(Canvas& canvas) {
  if (auto it = std::find(m_canvases.begin(), m_canvases.end(), &canvas); it != m_canvases.end()) m_canvases.erase(it);
}

void CanvasSystem::PostFrame(World&) {
  for (Canvas* canvas : m_canvases) canvas->Layout();
}

}  // namespace qw

/*
 * Awake looks up the named child nodes and records the boat's original scale, trail width and
 * visible renderers. Setup and SetEnlarged work from those records, which lets one boat be
 * wrecked, enlarged and raced again without carrying over earlier changes. Awake must therefore
 * run before Setup: until then m_scale is 0 and the boat would be scaled to nothing.
 */
#include "players/Boat.h"

#include <vector>

#include "core/Time.h"
#include "fracture/MeshFracture.h"
#include "particles/TrailRenderer.h"
#include "physics/Collider.h"
#include "presentation/Extensions.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "scene/World.h"

namespace qw {

namespace {

// Searches depth first, a node's own components before its children, and leaves out inactive
// branches and disabled renderers. Returns null when nothing is drawn.
MeshRenderer* FirstActiveRenderer(Node& node) {
  if (!node.ActiveInHierarchy()) return nullptr;
  for (std::size_t i = 0; i < node.ComponentCount(); ++i)
    if (auto* r = dynamic_cast<MeshRenderer*>(node.ComponentAt(i)); r && r->Enabled()) return r;
  for (std::size_t i = 0; i < node.ChildCount(); ++i)
    if (MeshRenderer* r = FirstActiveRenderer(*node.Child(i))) return r;
  return nullptr;
}

}  // namespace

// The search includes inactive nodes so that parts which start out hidden, such as the crown, can
// still be shown later.
void Boat::Awake() {
  Node& node = GetNode();
  m_model = Extensions::FindIncludingInactive(&node, "Model");
  m_frontLift = Extensions::FindIncludingInactive(&node, "FrontLift");
  m_backLift = Extensions::FindIncludingInactive(&node, "BackLift");
  m_speedTrail = Extensions::FindIncludingInactive(&node, "SpeedTrail");
  m_crown = Extensions::FindIncludingInactive(&node, "Crown");
  m_scale = node.LocalScale().x;
  const TrailRenderer* trail = Trail();
  m_trailWidth = trail && !trail->WidthCurve.Keys.empty() ? trail->WidthCurve.Keys.front().Value : 0.0f;
  // The model's drawn parts, which a wreck hides, to show them again when the boat is set up anew.
  m_shown.clear();
  if (Node* model = m_model.Get()) {
    std::vector<MeshRenderer*> renderers;
    model->GetComponentsInChildren(renderers, true);
    // Renderers that are disabled at this point are not recorded, so Setup does not reveal parts
    // that were meant to stay hidden.
    for (MeshRenderer* renderer : renderers)
      if (renderer->Enabled()) m_shown.emplace_back(renderer);
  }
}

// Null when there is no trail node or it carries no TrailRenderer; callers have to check.
TrailRenderer* Boat::Trail() const {
  Node* trail = m_speedTrail.Get();
  return trail ? trail->GetComponent<TrailRenderer>() : nullptr;
}

void Boat::Setup(const RGBA& color1, const RGBA& color2) {
  GetNode().SetActive(true);
  // This has to come before FirstActiveRenderer, which skips disabled renderers and would
  // otherwise miss a hull hidden by a wreck, leaving it with its old colours.
  for (const Ref<MeshRenderer>& shown : m_shown)
    if (MeshRenderer* renderer = shown.Get()) renderer->SetEnabled(true);
  if (TrailRenderer* trail = Trail()) {
    trail->Clear();  // no ribbon from where the boat was last raced
    trail->SetEnabled(true);
  }
  if (MeshRenderer* renderer = FirstActiveRenderer(GetNode())) {
    if (Material* m = renderer->MaterialCount() > 2 ? renderer->GetMaterial(2) : nullptr) m->SetColor(color1);
    if (Material* m = renderer->MaterialCount() > 3 ? renderer->GetMaterial(3) : nullptr) m->SetColor(color2);
  }
  Color1 = color1;
  Color2 = color2;
  SetEnlarged(false);
}

// Size and trail width are worked out from the values recorded in Awake and not from the current
// ones, so repeated calls do not add up: a scale of 1 becomes 1.25 however often it is enlarged,
// and returns to exactly 1.
void Boat::SetEnlarged(bool enlarged) {
  m_enlarged = enlarged;
  const float scale = enlarged ? m_scale * 1.25f : m_scale;
  GetNode().SetLocalScale(Vec3(scale));
  if (TrailRenderer* trail = Trail(); trail && !trail->WidthCurve.Keys.empty()) {
    Keyframe key = trail->WidthCurve.Keys.front();
    key.Value = (enlarged ? 2.0f : 1.0f) * m_trailWidth;
    // The same width all along: one key, replaced in place once there is only one.
    if (trail->WidthCurve.Keys.size() == 1)
      trail->WidthCurveRef().Keys.front() = key;
    else
      trail->SetWidthCurve(AnimationCurve({key}));
  }
}

void Boat::ShowCrown(bool show) {
  if (Node* crown = m_crown.Get()) crown->SetActive(show);
}

void Boat::ShowTrail(bool show) {
  if (TrailRenderer* trail = Trail()) trail->SetEnabled(show);
}

// Does nothing when the model or the scene's fracture service is missing.
void Boat::Explode() {
  Node* model = m_model.Get();
  MeshFracture* fracture = MeshFracture::Instance(GetWorld());
  if (model && fracture) fracture->Shatter(*model);
}

float Boat::Length() const {
  Node* model = m_model.Get();
  const Collider* collider = model ? model->GetComponent<Collider>() : nullptr;
  return collider ? collider->WorldBounds().Size().z : 0.0f;
}

void Boat::Update() {
  Node* crown = m_crown.Get();
  if (!crown || !crown->ActiveSelf()) return;
  // Turns the crown 180 degrees per second about its own up axis, a full turn in two seconds
  // whatever the frame rate.
  crown->SetLocalRotation(crown->LocalRotation() * Math::AngleAxis(180.0f * GetTime().DeltaTime(), Dir::Up));
}

}  // namespace qw

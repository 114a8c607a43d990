#include "presentation/BlobShadow.h"

#include <algorithm>

#include "players/Player.h"
#include "presentation/Extensions.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "scene/Node.h"

namespace qw {

void BlobShadow::Awake() {
  m_player = Extensions::GetComponentInParents<Player>(GetNode().Parent());
  m_scale = GetNode().LocalScale();
}

float BlobShadow::FadeAt(float height) const {
  return FadeHeight > 0 ? std::clamp(1.0f - height / FadeHeight, 0.0f, 1.0f) : 1.0f;
}

float BlobShadow::ScaleAt(float height) const { return Math::Lerp(MinScale, 1.0f, FadeAt(height)); }

void BlobShadow::LateUpdate() {
  Player* player = m_player.Get();
  MeshRenderer* renderer = GetComponent<MeshRenderer>();
  if (!player || !renderer) return;
  const bool shown = !player->IsDead() && !player->IsFalling() && player->Level();
  if (renderer->Enabled() != shown) renderer->SetEnabled(shown);
  if (!shown) return;
  const Node& racer = player->GetNode();
  const Vec3 boat = racer.Position();
  const float water = player->TrackPos().y;
  Node& node = GetNode();
  const float yaw = Math::EulerAngles(racer.Rotation()).y;
  // Tipped flat (its y along the boat's travel, facing up), then turned with the boat.
  node.SetPositionAndRotation(Vec3(boat.x, water + Lift, boat.z), Math::Euler(90, yaw, 0));
  const float height = std::max(0.0f, boat.y - water);
  const float fade = FadeAt(height);
  // The racer's scale (an enlarged boat) is the parent's; the shadow keeps its own below it.
  node.SetLocalScale(m_scale * ScaleAt(height));
  if (Material* material = renderer->GetMaterial(0)) {
    RGBA color = material->Color();
    color.a = Alpha * fade;
    material->SetColor(color);
  }
}

}  // namespace qw

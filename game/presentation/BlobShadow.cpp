#include "presentation/BlobShadow.h"

#include <algorithm>

#include "players/Player.h"
#include "presentation/Extensions.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "scene/Node.h"

namespace qw {

void BlobShadow::Awake() { m_player = Extensions::GetComponentInParents<Player>(GetNode().Parent()); }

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
  node.SetPositionAndRotation(Vec3(boat.x, water + Lift, boat.z), Math::Euler(0, yaw, 0));
  const float height = std::max(0.0f, boat.y - water);
  const float fade = FadeHeight > 0 ? std::clamp(1.0f - height / FadeHeight, 0.0f, 1.0f) : 1.0f;
  if (Material* material = renderer->GetMaterial(0)) {
    RGBA color = material->Color();
    color.a = Alpha * fade;
    material->SetColor(color);
  }
}

}  // namespace qw

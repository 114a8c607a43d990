#include "presentation/FlipBonus.h"

#include <algorithm>
#include <string>

#include "core/Time.h"
#include "flow/ObjectPool.h"
#include "gui/Text.h"
#include "players/Player.h"
#include "presentation/Extensions.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"

namespace qw {

void FlipBonus::Awake() {
  Node& node = GetNode();
  m_number = Extensions::FindIncludingInactive(&node, "Number");
  Node* value = Extensions::FindIncludingInactive(&node, "Value");
  Node* multiplier = Extensions::FindIncludingInactive(&node, "Multiplier");
  m_value = value ? value->GetComponent<Text>() : nullptr;
  m_multiplier = multiplier ? multiplier->GetComponent<Text>() : nullptr;
}

void FlipBonus::Setup(Player& player, int score, int multiplier, ObjectPool& pool) {
  Node& node = GetNode();
  node.SetActive(true);
  node.SetParent(&player.GetNode(), false);
  node.SetLocalPosition(Vec3(0, 1, 0));
  m_pool = &pool;
  if (Node* number = m_number.Get())
    if (auto* renderer = number->GetComponent<MeshRenderer>())
      if (Material* material = renderer->GetMaterial(0)) material->RenderQueue = 4000;
  if (Text* text = m_value.Get()) text->SetText("+" + std::to_string(score));
  if (Text* text = m_multiplier.Get()) text->SetText("x" + std::to_string(multiplier));
  m_lifeTime = LifeTime;
}

void FlipBonus::Update() {
  m_lifeTime = std::max(0.0f, m_lifeTime - GetTime().DeltaTime());
  if (m_lifeTime <= 0 && m_pool) m_pool->FreeObject(GetNode());
}

}  // namespace qw

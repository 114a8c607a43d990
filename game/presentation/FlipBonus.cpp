#include "presentation/FlipBonus.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Log.h"
#include "core/Time.h"
#include "flow/ObjectPool.h"
#include "gui/Graphic.h"
#include "gui/Text.h"
#include "players/Player.h"
#include "presentation/Extensions.h"

namespace qw {

void FlipBonus::CheckFields() const {
  if (!(LifeTime >= 0 && std::isfinite(LifeTime))) throw FieldError("LifeTime", "must be finite and not negative");
}

void FlipBonus::Awake() {
  Node& node = GetNode();
  Node* number = Extensions::FindIncludingInactive(&node, "Number");
  Node* value = Extensions::FindIncludingInactive(&node, "Value");
  Node* multiplier = Extensions::FindIncludingInactive(&node, "Multiplier");
  m_number = number ? number->GetComponent<Graphic>() : nullptr;
  m_value = value ? value->GetComponent<Text>() : nullptr;
  m_multiplier = multiplier ? multiplier->GetComponent<Text>() : nullptr;
  if (!m_number || !m_value || !m_multiplier)
    Log::Error("FlipBonus on \"", node.Name(),
               "\": needs the children \"Number\" (an image), \"Value\" and \"Multiplier\" (texts); the label shows "
               "what it has");
}

void FlipBonus::Setup(Player& player, int score, int multiplier, ObjectPool& pool) {
  Node& node = GetNode();
  node.SetActive(true);
  node.SetParent(&player.GetNode(), false);
  node.SetLocalPosition(Vec3(0, 1, 0));
  m_pool = &pool;
  if (Graphic* number = m_number.Get()) number->SetRenderQueue(kNumberRenderQueue);
  // Short texts: they fit in the strings' own storage, so a bonus allocates nothing.
  if (Text* text = m_value.Get()) text->SetText("+" + std::to_string(score));
  if (Text* text = m_multiplier.Get()) text->SetText("x" + std::to_string(multiplier));
  m_lifeTime = LifeTime;
}

void FlipBonus::Update() {
  m_lifeTime = std::max(0.0f, m_lifeTime - GetTime().DeltaTime());
  if (m_lifeTime <= 0 && m_pool) {
    ObjectPool* pool = m_pool;
    m_pool = nullptr;  // given back once
    pool->FreeObject(GetNode());
  }
}

}  // namespace qw

/*
 * Fills a pooled label's texts, hangs it on a racer and counts down until it returns itself to the
 * pool. Awake binds the child parts, Setup writes into them and sets the timer and pool pointer,
 * and Update runs the timer and hands the node back. A part that was not found is skipped.
 */
#include "presentation/FlipBonus.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/Log.h"
#include "core/Time.h"
#include "flow/ObjectPool.h"
#include "gui/Graphic.h"
#include "gui/Text.h"
#include "players/Player.h"
#include "presentation/Extensions.h"

namespace qw {

namespace {

// "+12", "x3": the sign, then the number, in a buffer of the caller's statement.
struct Signed {
  // The digits start one past the sign, and the length comes from the end pointer because to_chars
  // writes no terminator: '+' with 12 gives length 3. The longest int takes 11 characters, so 12
  // of the 16 are used at most.
  Signed(char sign, int value) {
    text[0] = sign;
    length = static_cast<std::size_t>(std::to_chars(text + 1, text + sizeof text, value).ptr - text);
  }
  operator std::string_view() const { return {text, length}; }  // NOLINT: read as text
  char text[16];
  std::size_t length;
};

}  // namespace

void FlipBonus::CheckFields() const {
  // An infinite time would never run down in Update, and the label would never return to its pool.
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
  // Room for the longest score and multiplier, so a bonus allocates nothing.
  if (Text* text = m_value.Get()) text->Reserve("+-2147483648");
  if (Text* text = m_multiplier.Get()) text->Reserve("x-2147483648");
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
  if (Text* text = m_value.Get()) text->SetText(Signed('+', score));
  if (Text* text = m_multiplier.Get()) text->SetText(Signed('x', multiplier));
  m_lifeTime = LifeTime;
}

void FlipBonus::Update() {
  m_lifeTime = std::max(0.0f, m_lifeTime - GetTime().DeltaTime());
  // The pool pointer is null before Setup and after the hand-back, so a label whose timer stands
  // at 0 is not freed again.
  if (m_lifeTime <= 0 && m_pool) {
    ObjectPool* pool = m_pool;
    m_pool = nullptr;  // given back once
    pool->FreeObject(GetNode());
  }
}

}  // namespace qw

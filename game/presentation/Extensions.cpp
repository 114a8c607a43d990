/*
 * Finds nodes by name or slash path through recursive child searches, and converts and steps
 * colours. The path form makes each node it finds the root of the next search, so it commits to
 * the first match of a piece and does not go back to try a later namesake.
 */
#include "presentation/Extensions.h"

#include <cstdint>

namespace qw {

Node* Extensions::FindIncludingInactive(Node* parent, std::string_view name) {
  if (!parent) return nullptr;
  if (name.find('/') == std::string_view::npos) return FindIncludingInactive_Internal(parent, name);

  Node* current = parent;
  while (!name.empty()) {
    const std::size_t slash = name.find('/');
    const std::string_view piece = name.substr(0, slash);
    // For "Currency/Text" the first pass searches "Currency" and leaves "Text"; the last piece has
    // no slash, so name becomes empty and the loop ends.
    name = slash == std::string_view::npos ? std::string_view{} : name.substr(slash + 1);
    if (piece.empty()) continue;  // "a//b", a leading or trailing "/"
    current = FindIncludingInactive_Internal(current, piece);
    if (!current) return nullptr;
  }
  return current;
}

Node* Extensions::FindIncludingInactive_Internal(Node* parent, std::string_view name) {
  if (!parent) return nullptr;
  for (std::size_t i = 0; i < parent->ChildCount(); ++i) {
    Node* child = parent->Child(i);
    if (child->Name() == name) return child;
    if (Node* found = FindIncludingInactive_Internal(child, name)) return found;
  }
  return nullptr;
}

namespace {
// Both bounds are tested before the cast, because converting an out-of-range float to an integer
// is undefined.
std::uint8_t ToByte(float channel) {
  const float scaled = channel * 255.0f;
  if (!(scaled > 0.0f)) return 0;  // negative, zero or NaN
  if (scaled >= 255.0f) return 255;
  return static_cast<std::uint8_t>(scaled);  // truncates toward zero
}
}  // namespace

RGBA32 Extensions::ToColor32(const RGBA& color) {
  return {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
}

RGBA Extensions::MoveTowards(const RGBA& color, const RGBA& targetColor, float amount) {
  return Math::MoveTowards(color, targetColor, amount);
}

}  // namespace qw

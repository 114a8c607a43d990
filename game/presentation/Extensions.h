#pragma once
// Scene and colour helpers shared by the whole game. Nearly every component binds the parts of its
// template by child name through FindIncludingInactive, so the search order below decides which
// node a name binds to: depth-first, pre-order, inactive nodes included.

#include <string_view>

#include "core/Math.h"
#include "scene/Node.h"

namespace qw {

// Stateless helpers on the scene graph and on colours.
class Extensions {
 public:
  Extensions() = delete;

  // Descendant of parent named name, inactive nodes included; parent itself is never matched by
  // name. A name with "/" is a path ("Currency/Text"): each piece is searched at any depth below the
  // node found for the previous one, empty pieces are skipped, and a path of no pieces ("/") gives
  // parent. A missing piece, or a null parent, gives nullptr.
  static Node* FindIncludingInactive(Node* parent, std::string_view name);
  // The single-name search behind it: children in order, each child before its own subtree, and a
  // child's whole subtree before the next child.
  static Node* FindIncludingInactive_Internal(Node* parent, std::string_view name);

  // First T on t itself, else on its nearest ancestor that has one; nullptr for a null t.
  template <class T>
  static T* GetComponentInParents(Node* t) {
    return t ? t->GetComponentInParent<T>() : nullptr;
  }

  // Byte colour for vertex colours: each channel x 255, truncated (1.0 -> 255, 0.999 -> 254).
  // Channels outside 0..1 are pinned to 0 or 255 (NaN to 0) rather than wrapped.
  static RGBA32 ToColor32(const RGBA& color);
  // Moves color towards targetColor as a 4-vector by at most amount; within reach gives targetColor.
  static RGBA MoveTowards(const RGBA& color, const RGBA& targetColor, float amount);
};

}  // namespace qw

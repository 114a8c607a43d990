#pragma once
// What Component::OnContact receives when two colliders first touch. Each side hears it with
// itself as `collider`.

#include "core/Math.h"

namespace qw {

class Collider;
class Node;

struct Contact {
  Collider* collider;  // this side's collider (on the receiving node, or below its Body)
  Collider* other;
  Node* otherNode;
  Vec3 point;  // where they touch, in world space
};

}  // namespace qw

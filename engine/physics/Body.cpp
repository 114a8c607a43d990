/*
 * Turning a Body on or off flips its live flag first, so the physics world's refresh sees the new
 * state.
 */
#include "physics/Body.h"

#include "physics/PhysicsWorld.h"
#include "scene/World.h"

namespace qw {

void Body::OnEnable() {
  m_live = true;
  PhysicsWorld::Of(GetWorld()).RefreshBodies(GetNode());
}

void Body::OnDisable() {
  m_live = false;
  PhysicsWorld::Of(GetWorld()).RefreshBodies(GetNode());
}

}  // namespace qw

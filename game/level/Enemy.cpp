/*
 * Stores the set-up values enemy kinds share, slicing a derived initialiser to its track, then
 * activates the node.
 */
#include "level/Enemy.h"

#include "level/Enemies.h"
#include "scene/Node.h"

namespace qw {

void Enemy::Setup(EnemyType type, Enemies* container, const EnemyInitialiser& initialiser) {
  m_type = type;
  m_container = container;
  m_initialiser = EnemyInitialiser(initialiser);
  GetNode().SetActive(true);
}

}  // namespace qw

#pragma once
// The pooled container of an enemy. Its template holds one child per enemy kind, named after the
// kind ("DuckEnemy") and carrying that kind's Enemy component; setting the container up switches
// on the child of the kind asked for and switches the others off.

#include "GameEnums.h"
#include "scene/Component.h"

namespace qw {

struct EnemyInitialiser;

class Enemies : public Component {
  QW_COMPONENT(Enemies)

 public:
  // Activates the container, then walks its direct children in order: the child named after type
  // is set up as that kind with this container and initialiser; every other child is deactivated.
  // A matching child without an Enemy component is logged and deactivated.
  void Setup(EnemyType type, const EnemyInitialiser& initialiser);
};

}  // namespace qw

/*
 * Passes set-up to the shared child-matching template, with Enemy as the component sought.
 */
#include "level/Enemies.h"

#include "level/Enemy.h"
#include "level/KindContainer.h"

namespace qw {

void Enemies::Setup(EnemyType type, const EnemyInitialiser& initialiser) {
  SetUpChildOfKind<Enemy>(*this, type, initialiser, "Enemy");
}

}  // namespace qw

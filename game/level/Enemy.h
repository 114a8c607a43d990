#pragma once
// Base of every obstacle that moves on the water. The user's racer sinks when it touches an object
// carrying this component.

#include "GameEnums.h"
#include "level/Enemies.h"
#include "level/EnemyInitialiser.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Enemy : public Component {
  QW_COMPONENT(Enemy)

 public:
  // The kind the enemy was last set up as (None before its first set-up).
  EnemyType Type() const { return m_type; }
  // The container that holds this enemy (nullptr before its first set-up).
  Enemies* Container() const { return m_container.Get(); }
  // The track of the last set-up, or nullptr.
  qw::Track* Track() const { return m_initialiser.Track.Get(); }

  // Keeps the three values and activates the enemy's own object. Kinds override it and call this
  // first.
  virtual void Setup(EnemyType type, Enemies* container, const EnemyInitialiser& initialiser);

 protected:
  EnemyInitialiser m_initialiser;  // the part every kind shares; kinds keep their own full record

 private:
  EnemyType m_type = EnemyType::None;
  Ref<Enemies> m_container;
};

}  // namespace qw

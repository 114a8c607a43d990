#pragma once
// The container of one pooled prop. The props template holds one child per kind of prop, named
// after its PropType ("JumpRamp", "HighJumpRamp", "LevelJumpRamp", "Post"), each carrying the Prop
// component of that kind; setting the container up switches on the one child asked for and
// switches the others off, so one pool serves every kind.

#include <string_view>

#include "GameEnums.h"
#include "level/PropInitialiser.h"
#include "scene/Component.h"

namespace qw {

class ObjectPool;
class Prop;

class Props : public Component {
  QW_COMPONENT(Props)

 public:
  // Activates the container, remembers the pool it came from and sets up the child named after
  // type (StaticJumpRamp uses "JumpRamp"); every other child is switched off. With several children
  // of that name each is set up and the last is returned. When no child takes the set-up (none of
  // that name, no Prop on it, or a prop that refuses the initialiser) the reason is logged, the
  // container goes back to its pool and the result is nullptr.
  Prop* Setup(PropType type, const PropInitialiser& initialiser, ObjectPool* pool);
  // Gives the container back to its pool, which switches it off (with no pool it is only switched off).
  void Free();

  // The child name a prop type is set up on; empty for a value without a name (None, Count, ...).
  static std::string_view ChildNameFor(PropType type);

  ObjectPool* Pool() const { return m_pool; }

 private:
  ObjectPool* m_pool = nullptr;  // owned by the level, which outlives every container it hands out
};

}  // namespace qw

#include "level/Props.h"

#include "core/Log.h"
#include "flow/ObjectPool.h"
#include "level/Prop.h"
#include "scene/Node.h"

namespace qw {

std::string_view Props::ChildNameFor(PropType type) {
  // A static ramp is a jump ramp that never moves: it shares the jump ramp's child.
  if (type == PropType::StaticJumpRamp) type = PropType::JumpRamp;
  return EnumValueName(type);
}

Prop* Props::Setup(PropType type, const PropInitialiser& initialiser, ObjectPool* pool) {
  Node& node = GetNode();
  node.SetActive(true);
  m_pool = pool;
  const std::string_view sought = ChildNameFor(type);
  Prop* result = nullptr;
  bool named = false;
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    Node& child = *node.Child(i);
    if (sought.empty() || child.Name() != sought) {
      child.SetActive(false);
      continue;
    }
    named = true;
    Prop* prop = child.GetComponent<Prop>();
    if (!prop) {
      Log::Error(child.Path(), ": the props child for ", EnumName(type), " carries no prop component");
      child.SetActive(false);
      continue;
    }
    if (prop->Setup(type, this, initialiser)) result = prop;
  }
  if (!result) {
    // Nothing here can stand for this kind: the container goes straight back rather than being
    // held, empty, until the level is destroyed.
    if (!named) Log::Error(node.Path(), ": the props template has no child \"", sought, "\" for ", EnumName(type));
    Free();
  }
  return result;
}

void Props::Free() {
  if (m_pool) {
    m_pool->FreeObject(GetNode());
  } else {
    GetNode().SetActive(false);
  }
}

}  // namespace qw

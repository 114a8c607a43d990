#pragma once
// Base of everything a level stands on or beside its flume: ramps and posts. A prop lives on a
// child of a pooled props container (Props) and is set up by it.

#include "GameEnums.h"
#include "level/PropInitialiser.h"
#include "level/Props.h"
#include "scene/Component.h"
#include "scene/Object.h"

namespace qw {

class Prop : public Component {
  QW_COMPONENT(Prop)

 public:
  // Remembers the kind, the container and the initialiser's track, and switches the prop's own
  // node on. Subclasses take the initialiser of their own kind: false (logged, the prop switched
  // off again) when it is of another kind.
  virtual bool Setup(PropType type, Props* container, const PropInitialiser& initialiser);

  PropType Type() const { return m_type; }
  Props* Container() const { return m_container.Get(); }
  qw::Track* Track() const { return m_initialiser.Track; }

 protected:
  // Logs that this prop cannot take the initialiser given for its kind, and switches it off.
  bool RefuseInitialiser(const char* wanted);

  PropType m_type = PropType::None;
  Ref<Props> m_container;
  PropInitialiser m_initialiser{nullptr};
};

}  // namespace qw

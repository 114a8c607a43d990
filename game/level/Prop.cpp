/*
 * Stores a prop's common state before a subclass judges its initialiser, so RefuseInitialiser can
 * log the kind.
 */
#include "level/Prop.h"

#include "core/Log.h"
#include "level/Props.h"
#include "scene/Node.h"

namespace qw {

bool Prop::Setup(PropType type, Props* container, const PropInitialiser& initialiser) {
  m_type = type;
  m_container = container;
  // Slices to the base record: fields such as DistStart are not kept here.
  m_initialiser = initialiser;
  GetNode().SetActive(true);
  return true;
}

bool Prop::RefuseInitialiser(const char* wanted) {
  Log::Error(GetNode().Path(), ": a ", TypeName(), " set up as ", EnumName(m_type), " needs a ", wanted,
             "; the prop is left out");
  GetNode().SetActive(false);
  return false;
}

}  // namespace qw

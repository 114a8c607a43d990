#pragma once
// The rule a pooled coin or duck container follows: its template holds one child per kind, named
// after the kind and carrying that kind's component. Setting the container up switches it on, sets
// up the child named after the kind asked for and switches every other child off; a matching child
// without the component is logged and switched off.

#include <string_view>

#include "GameEnums.h"
#include "core/Log.h"
#include "scene/Component.h"
#include "scene/Node.h"

namespace qw {

template <class Part, class Kind, class Container, class Initialiser>
void SetUpChildOfKind(Container& container, Kind type, const Initialiser& initialiser, std::string_view partName) {
  Node& node = container.GetNode();
  node.SetActive(true);
  const std::string_view name = EnumValueName(type);
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    Node& child = *node.Child(i);
    if (name.empty() || child.Name() != name) {
      child.SetActive(false);
      continue;
    }
    if (Part* part = child.GetComponent<Part>()) {
      part->Setup(type, &container, initialiser);
    } else {
      Log::Error(child.Path(), ": no ", partName, " component to set up as ", EnumName(type));
      child.SetActive(false);
    }
  }
}

}  // namespace qw

#pragma once
// Component types by name, so templates can name the components they carry ("type": "Spinner").

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "scene/Component.h"

namespace qw {

class ComponentRegistry {
 public:
  using Factory = std::unique_ptr<Component> (*)();

  template <class T>
  void Register() {
    Add(T::StaticTypeName(), [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
  }
  void Add(std::string_view typeName, Factory factory);
  // A new component of the named type, or nullptr for a name that was never registered.
  std::unique_ptr<Component> Create(std::string_view typeName) const;
  bool Contains(std::string_view typeName) const;

 private:
  std::map<std::string, Factory, std::less<>> m_factories;
};

// The engine's own components (the game registers its own beside them).
void RegisterSceneComponents(ComponentRegistry& registry);

}  // namespace qw

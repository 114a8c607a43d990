#pragma once
// Component types by name, so templates can name the components they carry ("type": "Spinner"),
// and the assets a module cannot start without, which the app loads before the start scene.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene/Component.h"

namespace qw {

class Resources;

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

  // An asset the module's components read as they wake and cannot do without (the game's settings
  // record, the labels' default font). The app runs every such load before it creates the start
  // scene, so a bad one stops start-up with the usual one-line asset error; the load throws
  // AssetError. Added once however often the module registers.
  using StartUpLoad = void (*)(Resources&);
  void AddStartUpLoad(StartUpLoad load);
  const std::vector<StartUpLoad>& StartUpLoads() const { return m_startUpLoads; }

 private:
  std::map<std::string, Factory, std::less<>> m_factories;
  std::vector<StartUpLoad> m_startUpLoads;
};

// The engine's own components (the game registers its own beside them).
void RegisterSceneComponents(ComponentRegistry& registry);

}  // namespace qw

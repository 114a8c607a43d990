/*
 * Maps type names to factory functions and keeps start-up loads in the order they were first
 * added.
 */
#include "scene/ComponentRegistry.h"

#include "scene/Spinner.h"

namespace qw {

void ComponentRegistry::Add(std::string_view typeName, Factory factory) {
  // Registering a name again replaces its earlier factory.
  m_factories.insert_or_assign(std::string(typeName), factory);
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) const {
  // The map's transparent comparator finds a string_view without building a string.
  auto it = m_factories.find(typeName);
  return it == m_factories.end() ? nullptr : it->second();
}

bool ComponentRegistry::Contains(std::string_view typeName) const {
  return m_factories.find(typeName) != m_factories.end();
}

void ComponentRegistry::AddStartUpLoad(StartUpLoad load) {
  // Compares function addresses, so repeated registration adds nothing.
  for (StartUpLoad added : m_startUpLoads)
    if (added == load) return;
  m_startUpLoads.push_back(load);
}

void RegisterSceneComponents(ComponentRegistry& registry) { registry.Register<Spinner>(); }

}  // namespace qw

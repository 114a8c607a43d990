/*
 * Maps operation names to callbacks, each stored with the component that registered it.
 * Registering a taken name replaces callback and owner together, so RemoveOwner for the earlier
 * component leaves the newer entry alone.
 */
#include "scene/Operations.h"

#include "core/Log.h"

namespace qw {

void Operations::Register(std::string name, Component& owner, std::function<void()> operation) {
  m_operations.insert_or_assign(std::move(name), Entry{&owner, std::move(operation)});
}

bool Operations::Invoke(std::string_view name) {
  auto it = m_operations.find(name);
  if (it == m_operations.end()) {
    Log::Warning("no operation is registered as \"", name, "\"");
    return false;
  }
  // Without the copy, a callback that registers its own name again or removes its owner would
  // destroy the function while it runs.
  std::function<void()> operation = it->second.operation;  // the call may replace its own entry
  operation();
  return true;
}

bool Operations::Has(std::string_view name) const { return m_operations.find(name) != m_operations.end(); }

void Operations::RemoveOwner(const Component& owner) {
  std::erase_if(m_operations, [&](const auto& entry) { return entry.second.owner == &owner; });
}

}  // namespace qw

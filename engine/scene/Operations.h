#pragma once
// Operations callable by name, so UI controls authored as data can call into components
// ("Main.PlayGame"). Components register theirs, usually in Awake; they are removed with the component.

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace qw {

class Component;

class Operations {
 public:
  // A later registration of the same name replaces the earlier one.
  void Register(std::string name, Component& owner, std::function<void()> operation);
  // Calls the operation; an unknown name is logged and answers false.
  bool Invoke(std::string_view name);
  bool Has(std::string_view name) const;
  void RemoveOwner(const Component& owner);

 private:
  struct Entry {
    Component* owner;
    std::function<void()> operation;
  };
  std::map<std::string, Entry, std::less<>> m_operations;
};

}  // namespace qw

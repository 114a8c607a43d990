#include "level/Enemies.h"

#include <string_view>

#include "core/Log.h"
#include "level/Enemy.h"
#include "scene/Node.h"

namespace qw {

namespace {

// The child name a kind binds to; empty for None or a value outside the list, which no child has.
std::string_view ChildName(EnemyType type) {
  const int i = static_cast<int>(type);
  const auto& names = EnumTraits<EnemyType>::Names;
  return i >= 0 && i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)] : std::string_view();
}

}  // namespace

void Enemies::Setup(EnemyType type, const EnemyInitialiser& initialiser) {
  Node& node = GetNode();
  node.SetActive(true);
  const std::string_view name = ChildName(type);
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    Node& child = *node.Child(i);
    if (name.empty() || child.Name() != name) {
      child.SetActive(false);
      continue;
    }
    if (Enemy* enemy = child.GetComponent<Enemy>()) {
      enemy->Setup(type, this, initialiser);
    } else {
      Log::Error(child.Path(), ": no Enemy component to set up as ", EnumName(type));
      child.SetActive(false);
    }
  }
}

}  // namespace qw

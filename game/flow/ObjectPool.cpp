#include "flow/ObjectPool.h"

#include <algorithm>
#include <utility>

#include "core/Log.h"
#include "scene/World.h"

namespace qw {

ObjectPool::ObjectPool(std::string name, Node& objectTemplate, Node& parent, int count)
    : m_name(std::move(name)), m_template(objectTemplate), m_parent(parent) {
  const std::size_t size = count > 0 ? static_cast<std::size_t>(count) : 0;
  // Both lists hold every copy at some point; with room reserved up front, play never allocates.
  ActiveObjects.reserve(size);
  m_poolObjects.reserve(size);
  m_copies.reserve(size);

  objectTemplate.SetActive(false);
  World* world = parent.GetWorld();
  if (!world) {
    if (size > 0)
      Log::Error("ObjectPool ", m_name, ": parent \"", parent.Name(), "\" is not a live node; no copies made");
    return;
  }
  for (std::size_t i = 0; i < size; ++i) {
    Node& copy = world->Instantiate(objectTemplate, &parent);
    copy.SetName(objectTemplate.Name() + std::to_string(i));
    m_copies.emplace_back(copy);
  }
  m_poolObjects.assign(m_copies.rbegin(), m_copies.rend());  // copy 0 is handed out first
}

Node* ObjectPool::AllocateObject() {
  if (m_poolObjects.empty()) return nullptr;
  Ref<Node> copy = std::move(m_poolObjects.back());
  m_poolObjects.pop_back();
  Node* node = copy.Get();
  ActiveObjects.push_back(std::move(copy));
  return node;
}

void ObjectPool::FreeObject(Node& go) {
  const auto it = std::find(ActiveObjects.begin(), ActiveObjects.end(), &go);
  if (it == ActiveObjects.end()) {
    Log::Error("ObjectPool ", m_name, ": FreeObject of \"", go.Name(), "\", which is not handed out by this pool");
    return;
  }
  // The lists are settled before the scene changes, so hooks run by deactivation see the copy as free.
  m_poolObjects.push_back(std::move(*it));
  ActiveObjects.erase(it);
  if (Node* parent = m_parent.Get()) go.SetParent(parent, true);
  go.SetActive(false);
}

void ObjectPool::Reset() {
  // Always the front: FreeObject removes it, and a hook that gives back another copy meanwhile
  // cannot make this loop free anything twice.
  while (!ActiveObjects.empty()) {
    if (Node* node = ActiveObjects.front().Get()) {
      FreeObject(*node);
    } else {
      ActiveObjects.erase(ActiveObjects.begin());  // deleted behind the pool's back; nothing to return
    }
  }
}

void ObjectPool::Destroy() {
  Reset();
  for (const Ref<Node>& copy : m_poolObjects)
    if (Node* node = copy.Get()) node->Destroy();
  m_poolObjects.clear();
  m_copies.clear();
  if (Node* parent = m_parent.Get()) parent->Destroy();
}

namespace {

// Puts every node of copy where original has it (placement and active flag), down the tree as far
// as the two have the same children.
void PutBack(Node& copy, const Node& original) {
  copy.SetLocalPlacement(original.LocalPosition(), original.LocalRotation());
  copy.SetLocalScale(original.LocalScale());
  copy.SetActive(original.ActiveSelf());
  if (copy.ChildCount() != original.ChildCount()) return;
  for (std::size_t i = 0; i < copy.ChildCount(); ++i) PutBack(*copy.Child(i), *original.Child(i));
}

}  // namespace

bool ObjectPool::Restock() {
  Reset();
  const Node* original = m_template.Get();
  for (const Ref<Node>& copy : m_copies)
    if (!copy) return false;
  for (const Ref<Node>& copy : m_copies) {
    if (original) PutBack(*copy, *original);
    copy->SetActive(false);
  }
  m_poolObjects.assign(m_copies.rbegin(), m_copies.rend());
  return true;
}

}  // namespace qw

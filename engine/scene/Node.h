#pragma once
// A node of the scene graph: name, active flag, layer, parent and ordered children, placement, and
// the components that give it behaviour. A node is either live (it belongs to a World and its
// components receive lifecycle hooks) or part of a template (a tree loaded from assets that is
// never live and only serves as the original for copies).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "scene/Object.h"

namespace qw {

class Component;
class World;

class Node final : public Object {
 public:
  // A detached node, used to build templates; live nodes are made by World::CreateNode.
  static std::unique_ptr<Node> NewTemplate(std::string_view name);
  ~Node() override;

  const std::string& Name() const { return m_name; }
  void SetName(std::string_view name) { m_name = name; }

  // The node's own flag; the node takes part in play only if it and all its ancestors are active.
  bool ActiveSelf() const { return m_activeSelf; }
  bool ActiveInHierarchy() const { return m_activeInHierarchy; }
  // Activating runs the enable hooks of it and its active descendants; deactivating runs the disable hooks.
  void SetActive(bool active);

  int Layer() const { return m_layer; }
  void SetLayer(int layer) { m_layer = layer; }

  // The world this node lives in, or nullptr for a template node.
  World* GetWorld() const { return m_world; }
  bool IsLive() const { return m_world != nullptr; }
  // True from World::Destroy until the node is deleted at the end of the frame.
  bool IsBeingDestroyed() const { return m_pendingDestroy; }

  // ---- hierarchy ----
  // The parent, or nullptr for a node at the top of its scene or template.
  Node* Parent() const;
  // Moves this node below parent (nullptr: the top of the scene), last among its children.
  // With keepWorldPlacement the node stays where it is in the world; otherwise its local placement
  // is kept and it moves with its new parent. Parenting a node below itself is refused and logged.
  void SetParent(Node* parent, bool keepWorldPlacement = true);
  std::size_t ChildCount() const { return m_children.size(); }
  Node* Child(std::size_t index) const { return m_children[index].get(); }
  // Room for this many children, so that moving nodes below this one (pooled effects hung on a
  // racer) never allocates while there are no more than that.
  void ReserveChildren(std::size_t count) { m_children.reserve(count); }
  int SiblingIndex() const;
  bool IsDescendantOf(const Node& ancestor) const;
  // Path of names from the top node down ("Level/Track/Water"), for messages.
  std::string Path() const;
  // Appends a detached node (template building); returns it.
  Node& AddChild(std::unique_ptr<Node> child);

  // ---- placement (relative to the parent; "world" is the composition of the parent chain) ----
  const Vec3& LocalPosition() const { return m_localPosition; }
  const Quat& LocalRotation() const { return m_localRotation; }
  const Vec3& LocalScale() const { return m_localScale; }
  void SetLocalPosition(const Vec3& position);
  void SetLocalRotation(const Quat& rotation);
  void SetLocalScale(const Vec3& scale);
  void SetLocalPlacement(const Vec3& position, const Quat& rotation);

  Vec3 Position() const;
  Quat Rotation() const;
  // World scale, exact for unrotated chains and approximate under rotation with non-uniform scale.
  Vec3 LossyScale() const;
  void SetPosition(const Vec3& position);
  void SetRotation(const Quat& rotation);
  void SetPositionAndRotation(const Vec3& position, const Quat& rotation);

  const Mat4& LocalToWorld() const;
  Mat4 WorldToLocal() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  // Directions ignore scale; vectors include it.
  Vec3 TransformDirection(const Vec3& local) const;
  Vec3 InverseTransformDirection(const Vec3& world) const;
  Vec3 TransformVector(const Vec3& local) const;
  Vec3 Forward() const { return Rotation() * Dir::Forward; }
  Vec3 Up() const { return Rotation() * Dir::Up; }
  Vec3 Right() const { return Rotation() * Dir::Right; }

  // ---- components ----
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  // On a live node the component's creation hook runs at once, then its enable hook if it is active.
  Component& AddComponent(std::unique_ptr<Component> component);
  std::size_t ComponentCount() const { return m_components.size(); }
  Component* ComponentAt(std::size_t index) const { return m_components[index].get(); }

  // First component of type T (or derived from it) on this node, or nullptr.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // First T on this node or its descendants, depth-first pre-order; inactive nodes only if asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && IsLive() && !m_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : m_children)
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  // Every T on this node and its descendants, appended in depth-first pre-order.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && IsLive() && !m_activeInHierarchy) return;
    for (const auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const auto& child : m_children) child->GetComponentsInChildren(out, includeInactive);
  }
  // First T on this node or its nearest ancestor that has one.
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->Parent())
      if (T* t = n->GetComponent<T>()) return t;
    return nullptr;
  }

  // Deep copy of this tree as detached template nodes, components and designer values included.
  std::unique_ptr<Node> CloneTree() const;

  // Destroys the node and everything below it at the end of the frame (live nodes only).
  void Destroy();

  // Components that must hear when this node's world placement changes (colliders) count themselves
  // here; while the count is above zero, every component of the node gets OnPlacementChanged when
  // the node's cached world matrix turns stale.
  void AddPlacementWatcher() { ++m_placementWatchers; }
  void RemovePlacementWatcher() { --m_placementWatchers; }

 private:
  friend class World;
  explicit Node(std::string_view name);

  void MarkWorldDirty();
  void NotifyParentChanged();
  void AttachTo(World* world);
  std::unique_ptr<Node> DetachFromParent();
  void RecomputeActiveInHierarchy();

  std::string m_name;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = true;
  bool m_pendingDestroy = false;
  bool m_dying = false;  // being deleted at the end of this frame
  bool m_isWorldRoot = false;
  int m_layer = 0;
  int m_placementWatchers = 0;
  World* m_world = nullptr;
  Node* m_parent = nullptr;
  std::vector<std::unique_ptr<Node>> m_children;
  std::vector<std::unique_ptr<Component>> m_components;

  Vec3 m_localPosition{0.0f};
  Quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 m_localScale{1.0f};
  mutable Mat4 m_localToWorld{1.0f};
  mutable bool m_worldDirty = true;
};

}  // namespace qw

/*
 * Keeps a tree of nodes that own their children and components, and works out world placement on
 * demand. Setters store local values and mark the subtree dirty; LocalToWorld rebuilds a dirty
 * matrix from the parent's when it is next asked for. A node without a world is a template, built
 * with AddChild and copied with CloneTree, and adding a component to it runs no Awake. A node in a
 * world leaves adoption, active state and destruction to the World.
 */
#include "scene/Node.h"

#include <algorithm>

#include "core/Log.h"
#include "scene/Component.h"
#include "scene/World.h"

namespace qw {

Node::Node(std::string_view name) : m_name(name) {}

Node::~Node() {
  // Children go first, so they are destroyed while this node's components still exist.
  m_children.clear();
  m_components.clear();
}

std::unique_ptr<Node> Node::NewTemplate(std::string_view name) { return std::unique_ptr<Node>(new Node(name)); }

void Node::SetActive(bool active) {
  if (m_activeSelf == active) return;
  m_activeSelf = active;
  if (m_world) {
    m_world->RefreshActive(*this);
  } else {
    RecomputeActiveInHierarchy();
  }
}

// Hides the world's root: a top-level node reports no parent although m_parent is set. Code here
// that needs the real chain uses m_parent.
Node* Node::Parent() const { return m_parent && !m_parent->m_isWorldRoot ? m_parent : nullptr; }

void Node::SetParent(Node* parent, bool keepWorldPlacement) {
  if (m_isWorldRoot) return;
  if (!m_world) {
    Log::Error("SetParent: \"", m_name, "\" is a template node; templates are built with AddChild");
    return;
  }
  // No parent means top level, which is stored as a child of the world's root.
  Node* target = parent ? parent : &m_world->Root();
  if (target->m_world != m_world) {
    Log::Error("SetParent: \"", target->m_name, "\" is not in the same world as \"", m_name, "\"");
    return;
  }
  if (m_dying || target->m_dying) {
    Log::Error("SetParent: \"", m_name, "\" cannot move ", m_dying ? "out of" : "into",
               " a tree that is being destroyed");
    return;
  }
  // A node placed below itself would form a loop of owning pointers, cut off from the tree.
  if (target == this || target->IsDescendantOf(*this)) {
    Log::Error("SetParent: \"", m_name, "\" cannot be parented below itself");
    return;
  }
  if (target == m_parent) return;

  // Read before detaching, while the old parent chain still applies. Position also leaves this
  // node's matrix clean; otherwise MarkWorldDirty below could return at once and the placement
  // hooks would not run.
  const Vec3 worldPosition = Position();
  const Quat worldRotation = Rotation();
  const Vec3 worldScale = LossyScale();

  std::unique_ptr<Node> self = DetachFromParent();
  m_parent = target;
  target->m_children.push_back(std::move(self));

  if (keepWorldPlacement) {
    const Quat parentRotation = target->Rotation();
    const Vec3 parentScale = target->LossyScale();
    m_localPosition = Math::TransformPoint(target->WorldToLocal(), worldPosition);
    m_localRotation = glm::normalize(glm::inverse(parentRotation) * worldRotation);
    // Undoes the parent's scale per axis: world 6 under a parent of 2 gives local 3. A parent
    // scale of zero cannot be undone, so the world value is kept as the local one.
    auto divide = [](float a, float b) { return b != 0.0f ? a / b : a; };
    m_localScale = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                    divide(worldScale.z, parentScale.z)};
  }
  // The order matters to hooks: by the time OnParentChanged runs, the placement and active state
  // already belong to the new parent.
  MarkWorldDirty();
  m_world->RefreshActive(*this);
  NotifyParentChanged();
}

// Gives 0 for a node without a parent, and -1 if the parent does not hold it.
int Node::SiblingIndex() const {
  if (!m_parent) return 0;
  for (std::size_t i = 0; i < m_parent->m_children.size(); ++i)
    if (m_parent->m_children[i].get() == this) return static_cast<int>(i);
  return -1;
}

// A node is not its own descendant, which is why SetParent tests that case separately.
bool Node::IsDescendantOf(const Node& ancestor) const {
  for (const Node* n = m_parent; n; n = n->m_parent)
    if (n == &ancestor) return true;
  return false;
}

std::string Node::Path() const {
  std::string path = m_name;
  // Climbs with Parent, so the root's name stays out: a Hull under a top-level Boat gives
  // "Boat/Hull".
  for (const Node* n = Parent(); n; n = n->Parent()) path = n->m_name + "/" + path;
  return path;
}

Node& Node::AddChild(std::unique_ptr<Node> child) {
  if (m_world) return m_world->Adopt(std::move(child), this);
  Node& added = *child;
  added.m_parent = this;
  m_children.push_back(std::move(child));
  added.MarkWorldDirty();
  added.RecomputeActiveInHierarchy();
  return added;
}

void Node::SetLocalPosition(const Vec3& position) {
  m_localPosition = position;
  MarkWorldDirty();
}

void Node::SetLocalRotation(const Quat& rotation) {
  m_localRotation = rotation;
  MarkWorldDirty();
}

void Node::SetLocalScale(const Vec3& scale) {
  m_localScale = scale;
  MarkWorldDirty();
}

void Node::SetLocalPlacement(const Vec3& position, const Quat& rotation) {
  m_localPosition = position;
  m_localRotation = rotation;
  MarkWorldDirty();
}

// Cleans the parents on the way up, so a clean node has clean ancestors; MarkWorldDirty relies on
// this when it stops at a dirty node. With no rotation or scale, a child at x = 2 under a parent
// at x = 10 lands at x = 12.
const Mat4& Node::LocalToWorld() const {
  if (m_worldDirty) {
    Mat4 local = Math::TRS(m_localPosition, m_localRotation, m_localScale);
    m_localToWorld = m_parent ? m_parent->LocalToWorld() * local : local;
    m_worldDirty = false;
  }
  return m_localToWorld;
}

Mat4 Node::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vec3 Node::Position() const { return Vec3(LocalToWorld()[3]); }

// Multiplied down the chain rather than taken from the matrix, where scale is mixed in with
// rotation.
Quat Node::Rotation() const { return m_parent ? m_parent->Rotation() * m_localRotation : m_localRotation; }

// A per-axis product that ignores rotations between the levels, so it is only approximate when a
// rotated child sits under an unevenly scaled parent.
Vec3 Node::LossyScale() const { return m_parent ? m_parent->LossyScale() * m_localScale : m_localScale; }

void Node::SetPosition(const Vec3& position) {
  m_localPosition = m_parent ? Math::TransformPoint(m_parent->WorldToLocal(), position) : position;
  MarkWorldDirty();
}

void Node::SetRotation(const Quat& rotation) {
  // Removes the parent's turn: 120 degrees wanted under a parent turned 90 about the same axis
  // leaves 30. Normalizing keeps rounding errors from building up.
  m_localRotation = m_parent ? glm::normalize(glm::inverse(m_parent->Rotation()) * rotation) : rotation;
  MarkWorldDirty();
}

void Node::SetPositionAndRotation(const Vec3& position, const Quat& rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

Vec3 Node::TransformPoint(const Vec3& local) const { return Math::TransformPoint(LocalToWorld(), local); }
Vec3 Node::InverseTransformPoint(const Vec3& world) const { return Math::TransformPoint(WorldToLocal(), world); }
// Uses rotation alone, so the length of the vector is unaffected by scale.
Vec3 Node::TransformDirection(const Vec3& local) const { return Rotation() * local; }
Vec3 Node::InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }
Vec3 Node::TransformVector(const Vec3& local) const { return Math::TransformVector(LocalToWorld(), local); }

Component& Node::AddComponent(std::unique_ptr<Component> component) {
  Component& added = *component;
  added.m_node = this;
  m_components.push_back(std::move(component));
  // The component is already in the list, so the returned reference stays valid until the node
  // goes.
  if (m_world && m_world->IsClosedToNewLife(*this)) {
    Log::Warning("AddComponent: ", added.TypeName(), " on \"", m_name,
                 "\" while it is being destroyed; it is deleted with the node and runs no hooks");
    added.m_dying = true;
    return added;
  }
  if (m_world) {
    // Set before the call, so code reached from Awake already sees the component as awoken.
    // SyncEnabled comes after, once Awake has finished.
    added.m_awoken = true;
    added.Awake();
    m_world->SyncEnabled(added);
  }
  return added;
}

// Copies have no world and no parent, and no Awake runs here. Fields travel through CopyFields, so
// only what VisitFields lists is carried over, along with the enabled flag.
std::unique_ptr<Node> Node::CloneTree() const {
  std::unique_ptr<Node> copy = NewTemplate(m_name);
  copy->m_activeSelf = m_activeSelf;
  // The copy has no parent yet, so its own flag decides; AddChild recomputes this for the
  // children.
  copy->m_activeInHierarchy = m_activeSelf;
  copy->m_layer = m_layer;
  copy->m_localPosition = m_localPosition;
  copy->m_localRotation = m_localRotation;
  copy->m_localScale = m_localScale;
  copy->m_components.reserve(m_components.size());
  for (const auto& source : m_components) {
    std::unique_ptr<Component> clone = source->NewOfSameType();
    clone->m_enabled = source->m_enabled;
    CopyFields([&](FieldVisitor& v) { source->VisitFields(v); }, [&](FieldVisitor& v) { clone->VisitFields(v); });
    clone->m_node = copy.get();
    copy->m_components.push_back(std::move(clone));
  }
  copy->m_children.reserve(m_children.size());
  for (const auto& child : m_children) copy->AddChild(child->CloneTree());
  return copy;
}

void Node::Destroy() {
  if (m_world) {
    m_world->Destroy(*this);
  } else {
    Log::Error("Destroy: \"", m_name, "\" is a template node and is never destroyed during play");
  }
}

void Node::MarkWorldDirty() {
  if (m_worldDirty) return;  // a dirty node's descendants are dirty already (and were told)
  // Set before the hooks, so one that asks for the world matrix gets it rebuilt from the new
  // values.
  m_worldDirty = true;
  // By index: a hook may add components or children.
  if (m_placementWatchers > 0)
    for (std::size_t i = 0; i < m_components.size(); ++i) m_components[i]->OnPlacementChanged();
  for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->MarkWorldDirty();
}

// Tells the whole subtree, since a move changes the ancestors of descendants whose direct parent
// stays the same.
void Node::NotifyParentChanged() {
  // By index: a hook may add components or children.
  if (m_placementWatchers > 0)
    for (std::size_t i = 0; i < m_components.size(); ++i) m_components[i]->OnParentChanged();
  for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->NotifyParentChanged();
}

void Node::AttachTo(World* world) {
  m_world = world;
  // Set directly on the whole subtree, so no placement hooks run.
  m_worldDirty = true;
  for (auto& child : m_children) child->AttachTo(world);
}

// Hands ownership to the caller, who must store the result, as dropping it deletes the node. Empty
// when there is no parent.
std::unique_ptr<Node> Node::DetachFromParent() {
  std::unique_ptr<Node> self;
  if (!m_parent) return self;
  auto& siblings = m_parent->m_children;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
  if (it != siblings.end()) {
    self = std::move(*it);
    siblings.erase(it);
  }
  m_parent = nullptr;
  return self;
}

// Reads the parent's flag without recomputing it, so it must start at the topmost node that
// changed. A dying node counts as inactive, and so does everything below it.
void Node::RecomputeActiveInHierarchy() {
  const bool parentActive = !m_parent || m_parent->m_activeInHierarchy;
  m_activeInHierarchy = !m_dying && m_activeSelf && parentActive;
  for (auto& child : m_children) child->RecomputeActiveInHierarchy();
}

}  // namespace qw

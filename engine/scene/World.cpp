/*
 * Nodes own their children and components, while a flat active list of raw pointers into that tree
 * drives frame steps and app events. New trees enter through Adopt, which attaches them, runs
 * Awake and then lets SyncEnabled bring each component's enabled state and active-list slot in
 * line. Destroy only queues; the queue is emptied near the end of Step, after the last component
 * hook of the frame. Hooks may call back into the world at many points, so loops go by index or
 * over scratch lists, and freed slots stay as nullptr until no loop walks them.
 */
#include "scene/World.h"

#include <algorithm>

#include "core/Log.h"

namespace qw {

World::World(std::uint64_t seed) : m_random(seed), m_root(Node::NewTemplate("<scene>")) {
  // The root does not pass through Adopt, so its world is set by hand; Adopt accepts a parent only
  // if that pointer matches.
  m_root->m_world = this;
  m_root->m_isWorldRoot = true;
  m_active.reserve(1024);
  m_destroyNodes.reserve(64);
  m_destroyComponents.reserve(64);
  m_destroyNodesWork.reserve(64);
  m_destroyComponentsWork.reserve(64);
  for (int i = 0; i < 4; ++i) m_scratch.emplace_back().reserve(256);
}

World::~World() {
  // Set before any hook runs, so nodes that hooks make from here on are marked dying in Adopt. The
  // loops re-read the counts and so delete those nodes too.
  m_shuttingDown = true;
  // Every node goes the normal way (OnDisable, OnDestroy), last-made first.
  while (m_root->ChildCount() > 0) DestroyNow(*m_root->Child(m_root->ChildCount() - 1));
  while (m_root->ComponentCount() > 0) DestroyNow(*m_root->ComponentAt(0));
  m_destroyNodes.clear();
  m_destroyComponents.clear();
}

void World::RemoveSystem(WorldSystem& system) {
  // Step walks m_systems by index up to a fixed count. With A, B, C and A removed at index 0,
  // erasing would move B to 0, skip it, and leave index 2 past the end; a nullptr keeps the
  // positions until Step erases it.
  if (m_inFrame) {
    std::replace(m_systems.begin(), m_systems.end(), &system, static_cast<WorldSystem*>(nullptr));
  } else {
    std::erase(m_systems, &system);
  }
}

bool World::IsClosedToNewLife(const Node& node) const { return m_shuttingDown || node.m_dying; }

namespace {
// Counts one wake or (de)activation for IsWaking, however its hooks leave.
class WakingScope {
 public:
  explicit WakingScope(int& depth) : m_depth(depth) { ++m_depth; }
  ~WakingScope() { --m_depth; }
  WakingScope(const WakingScope&) = delete;
  WakingScope& operator=(const WakingScope&) = delete;

 private:
  int& m_depth;
};
}  // namespace

Node& World::CreateNode(std::string_view name, Node* parent) { return Adopt(Node::NewTemplate(name), parent); }

Node& World::Instantiate(const Node& original, Node* parent) { return Adopt(original.CloneTree(), parent); }

Node& World::Adopt(std::unique_ptr<Node> tree, Node* parent) {
  Node* target = parent ? parent : m_root.get();
  if (target->m_world != this) {
    Log::Error("Instantiate: parent \"", target->Name(), "\" is not a live node of this world; using the scene top");
    target = m_root.get();
  }
  Node& node = *tree;
  node.m_parent = target;
  target->m_children.push_back(std::move(tree));
  node.AttachTo(this);
  if (IsClosedToNewLife(*target)) {
    // Made from a hook while its parent (or the whole world) is being deleted: it goes with the
    // parent and never runs a hook, so nothing it would register can outlive it.
    if (m_shuttingDown) {
      Log::Warning("\"", node.Name(), "\" was made while the world shuts down; it is deleted and runs no hooks");
    } else {
      Log::Warning("\"", node.Name(), "\" was made below \"", target->Name(),
                   "\" while that is being destroyed; it is deleted with it and runs no hooks");
    }
    MarkDying(node);
    return node;
  }
  // The order matters: SyncEnabled treats a component that is not yet awoken as disabled, so
  // AwakeTree must finish before RefreshActive. The active state is computed first so that Awake
  // hooks can already read it.
  WakingScope waking(m_wakingDepth);
  node.RecomputeActiveInHierarchy();
  AwakeTree(node);
  RefreshActive(node);
  return node;
}

// Runs on inactive nodes and disabled components too. The list is a snapshot, and its pointers
// hold while hooks run because Destroy only queues.
void World::AwakeTree(Node& node) {
  std::vector<Component*>& list = PushScratch();
  CollectComponents(node, list);
  for (Component* c : list) {
    if (c->m_awoken || c->m_dying) continue;
    // Set before the call, so a nested wake of the same tree from inside Awake cannot run it
    // twice.
    c->m_awoken = true;
    c->Awake();
  }
  PopScratch();
}

// A node's components come before those of its children, so Awake, OnEnable, OnDisable and
// OnDestroy all run from the top of a tree down.
void World::CollectComponents(Node& node, std::vector<Component*>& out) {
  for (auto& c : node.m_components) out.push_back(c.get());
  for (auto& child : node.m_children) CollectComponents(*child, out);
}

void World::RefreshActive(Node& node) {
  WakingScope waking(m_wakingDepth);
  node.RecomputeActiveInHierarchy();
  std::vector<Component*>& list = PushScratch();
  CollectComponents(node, list);
  // Hooks may change the tree; each sync reads the state as it is at that moment.
  for (Component* c : list) SyncEnabled(*c);
  PopScratch();
}

// Compares the wanted state with the one last reported, so repeated calls run no hook twice. The
// new state is stored before the hook, which lets a hook toggle the component again without
// repeating itself.
void World::SyncEnabled(Component& c) {
  const bool want = c.m_awoken && !c.m_dying && c.m_enabled && c.m_node->m_activeInHierarchy;
  if (want == c.m_notifiedEnabled) return;
  c.m_notifiedEnabled = want;
  if (want) {
    c.m_activeIndex = static_cast<int>(m_active.size());
    m_active.push_back(&c);
    c.OnEnable();
  } else {
    // Emptied rather than erased, since Step or a broadcast may be walking the list. With 5
    // entries, disabling the one at index 2 keeps the size at 5, and enabling it again before
    // compaction puts it at index 5.
    m_active[static_cast<std::size_t>(c.m_activeIndex)] = nullptr;
    c.m_activeIndex = -1;
    m_activeHoles = true;
    m_routines.CancelAll(c);
    c.OnDisable();
  }
}

// The pending flag keeps a node from being queued twice. Until the queue is processed the node
// stays in the tree and its components keep their frame steps.
void World::Destroy(Node& node) {
  if (node.m_isWorldRoot || node.m_world != this || node.m_pendingDestroy) return;
  node.m_pendingDestroy = true;
  m_destroyNodes.emplace_back(node);
}

void World::Destroy(Component& component) {
  if (component.m_pendingDestroy || !component.m_node || component.m_node->m_world != this) return;
  component.m_pendingDestroy = true;
  m_destroyComponents.emplace_back(component);
}

void World::ProcessDestroyQueue() {
  // Hooks run while deleting may destroy more; keep going until nothing is queued.
  while (!m_destroyNodes.empty() || !m_destroyComponents.empty()) {
    // After the swap, hooks append to the emptied queue while this loop walks the work list, so
    // the iteration stays valid and both vectors keep their capacity.
    m_destroyComponentsWork.swap(m_destroyComponents);
    for (auto& ref : m_destroyComponentsWork)
      if (Component* c = ref.Get()) DestroyNow(*c);
    m_destroyComponentsWork.clear();

    m_destroyNodesWork.swap(m_destroyNodes);
    for (auto& ref : m_destroyNodesWork)
      if (Node* n = ref.Get()) DestroyNow(*n);  // a node below one deleted earlier reads as none here
    m_destroyNodesWork.clear();
  }
}

void World::MarkDying(Node& node) {
  node.m_dying = true;
  node.m_pendingDestroy = true;
  // This is what makes SyncEnabled turn the components off. The pending flag above makes later
  // Destroy calls on nodes of this tree return at once.
  node.m_activeInHierarchy = false;
  for (auto& child : node.m_children) MarkDying(*child);
}

void World::DestroyNow(Node& node) {
  MarkDying(node);
  std::vector<Component*>& list = PushScratch();
  CollectComponents(node, list);
  // OnDisable runs over the whole tree before the first OnDestroy, and memory is freed only after
  // both passes, so hooks can still reach their neighbours.
  for (Component* c : list) SyncEnabled(*c);
  for (Component* c : list) {
    if (c->m_dying) continue;  // already retired
    c->m_dying = true;
    if (c->m_awoken) c->OnDestroy();
    m_operations.RemoveOwner(*c);
    // SyncEnabled cancels before OnDisable runs; this catches routines started by OnDisable or
    // OnDestroy.
    m_routines.CancelAll(*c);
  }
  PopScratch();
  std::unique_ptr<Node> owned = node.DetachFromParent();
  owned.reset();
}

void World::DestroyNow(Component& c) {
  if (c.m_dying) return;
  // Must precede SyncEnabled: the node may stay active here, so this flag is what makes the
  // component count as disabled.
  c.m_dying = true;
  SyncEnabled(c);
  if (c.m_awoken) c.OnDestroy();
  m_operations.RemoveOwner(c);
  m_routines.CancelAll(c);
  auto& list = c.m_node->m_components;
  // Searched only now, as the hooks above may have changed the node's component list.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

// Closes the gaps and renumbers: A, nullptr, B, nullptr, C at 0 to 4 becomes A, B, C with indexes
// 0, 1, 2. SyncEnabled relies on these indexes to empty the right slot, and no loop may be walking
// the list meanwhile.
void World::CompactActiveList() {
  if (!m_activeHoles) return;
  std::erase(m_active, nullptr);
  for (std::size_t i = 0; i < m_active.size(); ++i) m_active[i]->m_activeIndex = static_cast<int>(i);
  m_activeHoles = false;
}

// An inactive child hides its whole subtree, and the starting node itself is not compared.
static Node* FindActive(const Node& node, std::string_view name) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    Node* child = node.Child(i);
    if (!child->ActiveInHierarchy()) continue;
    if (child->Name() == name) return child;
    if (Node* found = FindActive(*child, name)) return found;
  }
  return nullptr;
}

Node* World::Find(std::string_view name) const { return FindActive(*m_root, name); }

void World::Step(float realSeconds) {
  m_time.BeginFrame(realSeconds);
  m_inFrame = true;
  // By index up to the count at the start: systems may add or remove systems meanwhile.
  const std::size_t systemCount = m_systems.size();
  for (std::size_t i = 0; i < systemCount; ++i)
    if (WorldSystem* system = m_systems[i]) system->PreUpdate(*this);

  const std::size_t count = m_active.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = m_active[i];
    if (c && !c->m_started) {
      c->m_started = true;
      c->Start();
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = m_active[i];
    if (c && c->m_started) c->Update();
  }

  m_routines.RunDue(m_time);

  // Counted afresh, so it can take in components enabled since Start; the m_started test holds
  // back those that have not had Start yet.
  const std::size_t lateCount = m_active.size();
  for (std::size_t i = 0; i < lateCount; ++i) {
    Component* c = m_active[i];
    if (c && c->m_started) c->LateUpdate();
  }

  ProcessDestroyQueue();
  CompactActiveList();
  for (std::size_t i = 0; i < systemCount; ++i)
    if (WorldSystem* system = m_systems[i]) system->PostFrame(*this);
  m_inFrame = false;
  std::erase(m_systems, nullptr);
}

void World::BroadcastPause(bool paused) {
  const std::size_t count = m_active.size();
  for (std::size_t i = 0; i < count; ++i)
    if (Component* c = m_active[i]) c->OnApplicationPause(paused);
}

void World::BroadcastQuit() {
  const std::size_t count = m_active.size();
  for (std::size_t i = 0; i < count; ++i)
    if (Component* c = m_active[i]) c->OnApplicationQuit();
}

std::size_t World::ActiveComponentCount() const {
  return static_cast<std::size_t>(std::count_if(m_active.begin(), m_active.end(), [](Component* c) { return c; }));
}

std::vector<Component*>& World::PushScratch() {
  // Growing a deque at the end leaves references to its elements valid, so outer loops keep their
  // lists when a hook nests deeper. Each push needs its pop, in reverse order.
  if (m_scratchDepth == m_scratch.size()) m_scratch.emplace_back().reserve(256);
  std::vector<Component*>& list = m_scratch[m_scratchDepth++];
  list.clear();
  return list;
}

void World::PopScratch() { --m_scratchDepth; }

}  // namespace qw

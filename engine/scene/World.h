#pragma once
// A running scene: the node tree, the components that get frame steps, timing, random numbers,
// timed routines, named operations and deferred destruction.
//
// One frame (Step):
//   1. time advances by the frame's real time x the time scale;
//   2. systems run their pre-update work (physics reports first contacts here);
//   3. Start of components that have not started, then Update of every active component;
//   4. timed routines that are due;
//   5. LateUpdate of every active component;
//   6. nodes and components destroyed during the frame are deleted.
// Components that become active during steps 3 to 5 get their first Start/Update next frame.

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/Random.h"
#include "core/Time.h"
#include "scene/Component.h"
#include "scene/Node.h"
#include "scene/Operations.h"
#include "scene/Routines.h"

namespace qw {

class Resources;

// Engine modules that take part in the frame (physics, and later audio and particles).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  // Step 2 of the frame, before any Update.
  virtual void PreUpdate(World&) {}
  // After step 6, once the frame's scene state is final.
  virtual void PostFrame(World&) {}
};

class World {
 public:
  explicit World(std::uint64_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Time& GetTime() { return m_time; }
  const Time& GetTime() const { return m_time; }
  Random& GetRandom() { return m_random; }
  Operations& GetOperations() { return m_operations; }
  Routines& GetRoutines() { return m_routines; }
  // The asset store the scene was loaded from (set by the application; nullptr in bare tests).
  Resources* GetResources() const { return m_resources; }
  void SetResources(Resources* resources) { m_resources = resources; }

  // Engine services that components reach through their world (pointer input, the render scene):
  // at most one per type, owned by whoever sets it (the application, or a test). Get answers nullptr
  // when none is set.
  template <class T>
  void SetService(T* service) {
    for (auto& [type, pointer] : m_services)
      if (*type == typeid(T)) {
        pointer = service;
        return;
      }
    m_services.emplace_back(&typeid(T), service);
  }
  template <class T>
  T* GetService() const {
    for (const auto& [type, pointer] : m_services)
      if (*type == typeid(T)) return static_cast<T*>(pointer);
    return nullptr;
  }

  // The service of type T, made (and owned by the world, outliving every node) when none is set.
  template <class T>
  T& EnsureService() {
    if (T* existing = GetService<T>()) return *existing;
    auto owned = std::make_shared<T>();
    T& service = *owned;
    m_ownedServices.push_back(std::move(owned));
    SetService(&service);
    return service;
  }

  // A system added during a frame takes part from the next frame; one removed stops at once.
  void AddSystem(WorldSystem& system) { m_systems.push_back(&system); }
  void RemoveSystem(WorldSystem& system);

  // The invisible node above every top-level node of the scene.
  Node& Root() { return *m_root; }

  Node& CreateNode(std::string_view name, Node* parent = nullptr);
  // A live copy of original (a template or a live node) below parent (nullptr: the top of the scene)
  // with its local placement. Every component of the copy runs Awake, then the enabled ones on
  // active nodes run OnEnable.
  Node& Instantiate(const Node& original, Node* parent = nullptr);
  // Puts a detached tree (from Node::CloneTree) into the scene, with the same hooks as Instantiate.
  Node& Adopt(std::unique_ptr<Node> tree, Node* parent = nullptr);

  void Destroy(Node& node);
  void Destroy(Component& component);

  // First active node with this name anywhere in the scene, depth-first pre-order.
  Node* Find(std::string_view name) const;
  // First enabled component of type T on an active node, depth-first pre-order over the scene.
  template <class T>
  T* FindComponent() const {
    return FindEnabled<T>(*m_root);
  }

  // Runs one frame that lasted realSeconds of real time.
  void Step(float realSeconds);

  // App events, delivered to every active component.
  void BroadcastPause(bool paused);
  void BroadcastQuit();

  // Number of components currently receiving frame steps (for tests and debug views).
  std::size_t ActiveComponentCount() const;
  // True while nothing new may come to life below node: it is being deleted, or the world is shutting down.
  bool IsClosedToNewLife(const Node& node) const;
  // True while a tree is being woken (Instantiate, Adopt) or (de)activated: until those hooks are
  // done, a component may be enabled on an active node without having had OnEnable yet, so lists
  // that components join from OnEnable do not name it.
  bool IsWaking() const { return m_wakingDepth > 0; }

 private:
  template <class T>
  static T* FindEnabled(const Node& node) {
    for (std::size_t i = 0; i < node.ComponentCount(); ++i)
      if (auto* t = dynamic_cast<T*>(node.ComponentAt(i)); t && t->Enabled()) return t;
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
      if (const Node* child = node.Child(i); child->ActiveInHierarchy())
        if (T* t = FindEnabled<T>(*child)) return t;
    return nullptr;
  }

  friend class Node;
  friend class Component;

  // Brings a component's enable state in line with its flags and its node, running OnEnable/OnDisable.
  void SyncEnabled(Component& component);
  // Re-derives active-in-hierarchy below node and syncs every component there.
  void RefreshActive(Node& node);
  void AwakeTree(Node& node);
  void CollectComponents(Node& node, std::vector<Component*>& out);
  void ProcessDestroyQueue();
  void DestroyNow(Node& node);
  static void MarkDying(Node& node);
  void DestroyNow(Component& component);
  void CompactActiveList();
  std::vector<Component*>& PushScratch();
  void PopScratch();

  Time m_time;
  Random m_random;
  Operations m_operations;
  Routines m_routines;
  Resources* m_resources = nullptr;
  std::vector<std::shared_ptr<void>> m_ownedServices;  // declared before the tree: outlives every node
  std::unique_ptr<Node> m_root;
  std::vector<std::pair<const std::type_info*, void*>> m_services;
  std::vector<WorldSystem*> m_systems;  // nullptr marks a system removed during a frame
  bool m_inFrame = false;

  std::vector<Component*> m_active;  // enabled components; nullptr marks a slot freed this frame
  bool m_activeHoles = false;
  std::vector<Ref<Node>> m_destroyNodes;
  std::vector<Ref<Component>> m_destroyComponents;
  std::vector<Ref<Node>> m_destroyNodesWork;
  std::vector<Ref<Component>> m_destroyComponentsWork;
  std::deque<std::vector<Component*>> m_scratch;  // reused lists for (possibly nested) refreshes
  std::size_t m_scratchDepth = 0;
  bool m_shuttingDown = false;
  int m_wakingDepth = 0;  // nested wakes and (de)activations running now
};

}  // namespace qw

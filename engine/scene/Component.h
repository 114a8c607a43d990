#pragma once
// Behaviour attached to a node. The world calls the hooks below; a component overrides those it needs.
//
// Order of hooks for a copy made from a template (World::Instantiate):
//   Awake for every component of the copy (made active or not), then OnEnable for those that are
//   enabled on active nodes. Start runs just before the first Update while active; Update each
//   frame; LateUpdate after every Update; OnDisable when it or its node stops being active;
//   OnDestroy when it is deleted at the end of the frame.
//
// Declaring a component:
//   class Spinner : public Component {
//     QW_COMPONENT(Spinner)
//    public:
//     float DegreesPerSecond = 90;                      // designer value with its default
//     void VisitFields(FieldVisitor& v) override { v("DegreesPerSecond", DegreesPerSecond); }
//     void Update() override;
//   };
// and registering it by type name (ComponentRegistry::Register<Spinner>()) so templates can name it.

#include <functional>
#include <memory>
#include <string_view>

#include "scene/Fields.h"
#include "scene/Node.h"
#include "scene/Object.h"

namespace qw {

struct Contact;
class Time;

enum class TimeBase { Game, Real };

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  Node& GetNode() const { return *m_node; }
  // The world of the node; only valid for components of live nodes.
  World& GetWorld() const;
  const Time& GetTime() const;

  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  virtual std::string_view TypeName() const = 0;
  // A default-constructed component of the same type (cloning copies the designer values into it).
  virtual std::unique_ptr<Component> NewOfSameType() const = 0;
  // Lists the designer values once; loading, cloning and debug views all walk this list.
  virtual void VisitFields(FieldVisitor& visitor);
  // Checks values that only make sense together, once a template has read them; throws a FieldError
  // naming the field so the load error points the designer at it. Nothing to check by default.
  virtual void CheckFields() const {}

  // First component of type T on this component's node.
  template <class T>
  T* GetComponent() const {
    return m_node->GetComponent<T>();
  }

  // Runs callback after the span, unless this component is disabled or destroyed first.
  void StartRoutine(float seconds, TimeBase base, std::function<void()> callback);
  // Destroys this component (not its node) at the end of the frame.
  void Destroy();

  // ---- hooks ----
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // First touch between a collider of this node and another collider.
  virtual void OnContact(const Contact&) {}
  // The node's world placement changed (its own or an ancestor's); only sent to the components of
  // nodes with placement watchers (Node::AddPlacementWatcher).
  virtual void OnPlacementChanged() {}
  // The node or an ancestor was moved below a new parent (after the move's enable and disable
  // hooks); only sent to the components of nodes with placement watchers.
  virtual void OnParentChanged() {}
  // A non-looping particle emitter on this node has finished.
  virtual void OnParticleSystemStopped() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Node;
  friend class World;

  Node* m_node = nullptr;
  bool m_enabled = true;
  bool m_awoken = false;
  bool m_started = false;
  bool m_notifiedEnabled = false;  // OnEnable delivered without a matching OnDisable yet
  bool m_pendingDestroy = false;
  bool m_dying = false;
  int m_activeIndex = -1;  // slot in the world's list of enabled components
};

}  // namespace qw

#define QW_COMPONENT(T)                                                                             \
 public:                                                                                            \
  static constexpr std::string_view StaticTypeName() { return #T; }                                 \
  std::string_view TypeName() const override { return #T; }                                         \
  std::unique_ptr<::qw::Component> NewOfSameType() const override { return std::make_unique<T>(); } \
                                                                                                    \
 private:

// For a component class that only others derive from: it can be looked up (GetComponent<T>) but not
// made from a template or registered, since it cannot be constructed on its own.
#define QW_ABSTRACT_COMPONENT(T)                                    \
 public:                                                            \
  static constexpr std::string_view StaticTypeName() { return #T; } \
                                                                    \
 private:

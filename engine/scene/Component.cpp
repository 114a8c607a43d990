/*
 * Passes a component's requests on to the world of its node. SetEnabled, StartRoutine and Destroy
 * check that the node is live first; GetWorld and GetTime follow the pointers unchecked, so they
 * need a live node.
 */
#include "scene/Component.h"

#include <cassert>

#include "core/Log.h"
#include "scene/World.h"

namespace qw {

Component::~Component() { assert(m_activeIndex < 0 && "a component was deleted while receiving frame steps"); }

World& Component::GetWorld() const { return *m_node->GetWorld(); }

const Time& Component::GetTime() const { return GetWorld().GetTime(); }

void Component::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  // Without a live node just the flag changes, and the world is not told.
  if (m_node && m_node->IsLive()) GetWorld().SyncEnabled(*this);
}

bool Component::IsActiveAndEnabled() const {
  return m_enabled && m_node && m_node->IsLive() && m_node->ActiveInHierarchy();
}

void Component::VisitFields(FieldVisitor&) {}

void Component::StartRoutine(float seconds, TimeBase base, std::function<void()> callback) {
  // A refused callback is dropped, not kept for a later enable.
  if (!IsActiveAndEnabled()) {
    Log::Warning("StartRoutine: ", TypeName(), " on \"", m_node ? m_node->Path() : std::string("?"),
                 "\" is not active; the routine was not started");
    return;
  }
  World& world = GetWorld();
  world.GetRoutines().Start(*this, world.GetTime(), seconds, base, std::move(callback));
}

void Component::Destroy() {
  if (m_node && m_node->IsLive()) GetWorld().Destroy(*this);
}

}  // namespace qw

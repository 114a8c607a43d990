/*
 * Keeps lists of the emitters and trails to draw and has each one refill its mesh in PostFrame.
 * The pointers are not owned, so a component must be removed before it is destroyed.
 */
#include "particles/ParticleDrawing.h"

#include <algorithm>

#include "particles/ParticleEmitter.h"
#include "particles/TrailRenderer.h"

namespace qw {

ParticleDrawing::ParticleDrawing() {
  m_emitters.reserve(256);
  m_trails.reserve(64);
}

ParticleDrawing& ParticleDrawing::Of(World& world) {
  if (auto* existing = world.GetService<ParticleDrawing>()) return *existing;
  ParticleDrawing& drawing = world.EnsureService<ParticleDrawing>();
  // Reached only when the service was just made, so PostFrame is not registered twice for one
  // world.
  world.AddSystem(drawing);
  return drawing;
}

namespace {
template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
  // A second entry would make PostFrame process the item twice.
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
// Order does not matter (each fills only its own mesh): the last one takes the freed place.
template <class T>
void RemoveSwapping(std::vector<T*>& list, T& item) {
  if (auto it = std::find(list.begin(), list.end(), &item); it != list.end()) {
    *it = list.back();
    list.pop_back();
  }
}
}  // namespace

void ParticleDrawing::Add(ParticleEmitter& emitter) { AddOnce(m_emitters, emitter); }
void ParticleDrawing::Remove(ParticleEmitter& emitter) { RemoveSwapping(m_emitters, emitter); }
void ParticleDrawing::Add(TrailRenderer& trail) { AddOnce(m_trails, trail); }
void ParticleDrawing::Remove(TrailRenderer& trail) { RemoveSwapping(m_trails, trail); }

// Nothing called from here may add or remove entries, as that would invalidate the loops'
// iterators.
void ParticleDrawing::PostFrame(World&) {
  for (ParticleEmitter* emitter : m_emitters) emitter->FillMesh();
  for (TrailRenderer* trail : m_trails) trail->Advance();
}

}  // namespace qw

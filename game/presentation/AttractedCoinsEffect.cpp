#include "presentation/AttractedCoinsEffect.h"

#include <algorithm>
#include <span>

#include "core/Log.h"
#include "flow/Game.h"
#include "scene/Node.h"
#include "ui/UIManager.h"

namespace qw {

void AttractedCoinsEffect::Awake() {
  m_particleSystem = GetComponent<ParticleEmitter>();
  m_uiManager = GetNode().GetComponentInParent<UIManager>();
  if (ParticleEmitter* emitter = m_particleSystem.Get()) {
    m_startSize = emitter->GetStartSize().Max;  // a constant's value
    m_particles.resize(static_cast<std::size_t>(std::max(emitter->Capacity(), 0)));
  } else {
    Log::Error("AttractedCoinsEffect on \"", GetNode().Path(), "\": no ParticleEmitter on the node");
  }
}

void AttractedCoinsEffect::Setup(Game* game, float coinScale) {
  GetNode().SetActive(true);
  m_game = game;
  // The count is left alone: it is 0 unless coins are in flight, and those must still be credited
  // when they land.
  if (ParticleEmitter* emitter = m_particleSystem.Get())
    emitter->SetStartSize(MinMax::Constant(m_startSize * coinScale));
}

int AttractedCoinsEffect::CoinsInFlight() const {
  const ParticleEmitter* emitter = m_particleSystem.Get();
  return emitter ? emitter->ParticleCount() : 0;
}

void AttractedCoinsEffect::LateUpdate() {
  ParticleEmitter* emitter = m_particleSystem.Get();
  if (!emitter) return;
  const int count = emitter->GetParticles(std::span<Particle>(m_particles));
  if (count > 0) {
    Vec3 counter = m_uiManager ? m_uiManager->CurrencyCoinPosition() : Vec3(0.0f);
    if (emitter->SimulationSpace == ParticleSpace::Local) counter = GetNode().InverseTransformPoint(counter);
    for (int i = 0; i < count; ++i) {
      Particle& p = m_particles[static_cast<std::size_t>(i)];
      const float age = p.startLifetime > 0.0f ? 1.0f - p.remainingLifetime / p.startLifetime : 1.0f;
      if (age <= 0.25f) continue;
      const float t = (age - 0.25f) / 0.75f;
      const Vec3 q = Math::Lerp(p.position, counter, t * t);
      p.position = Vec3(q.x, q.y, counter.z);
    }
    emitter->SetParticles(std::span<const Particle>(m_particles), count);
  }
  // Every particle that ended since the last frame is a coin that reached the counter.
  for (int landed = m_lastParticleCount - count; landed > 0; --landed) OnCoinComplete(CoinValue());
  m_lastParticleCount = count;
}

void AttractedCoinsEffect::OnDisable() {
  ParticleEmitter* emitter = m_particleSystem.Get();
  if (!m_game || !emitter) return;
  for (int inFlight = emitter->ParticleCount(); inFlight > 0; --inFlight) OnCoinComplete(CoinValue());
  emitter->Clear();
  m_lastParticleCount = 0;
}

void AttractedCoinsEffect::OnCoinComplete(int value) {
  Log::Info("OnCoinComplete: value = ", value);
  if (Game* game = m_game.Get()) game->OnAttractedCoinsCollected(value);
}

void PickupAttractedCoinsEffect::SpawnCoin() {
  // Counted as seen at once, so a coin that lands in the frame a new one is launched still counts.
  ParticleEmitter* emitter = m_particleSystem.Get();
  const int launched = emitter ? emitter->Emit(1) : 0;
  m_lastParticleCount += launched;
  // With every particle in flight (or no emitter) the coin cannot fly; it is credited at once.
  if (launched == 0) OnCoinComplete(CoinValue());
}

}  // namespace qw

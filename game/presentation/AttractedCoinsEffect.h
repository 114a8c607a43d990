#pragma once
// Coins that fly from a collected pickup to the in-game coin counter. Each particle of the emitter
// on this node is one coin: for the first quarter of its life it moves as the emitter launched it
// (bursting out of the pickup), then every frame pulls it towards the counter by a fraction that
// grows with the square of its remaining progress, so it lands on the counter as its life ends; its
// depth is snapped to the counter's at once. A coin is credited to the game when its particle
// ends, not when the pickup is touched, and coins still in flight when the effect is switched off
// are credited then: none is lost.

#include <vector>

#include "particles/ParticleEmitter.h"
#include "scene/Component.h"

namespace qw {

class Game;
class UIManager;

class AttractedCoinsEffect : public Component {
  QW_COMPONENT(AttractedCoinsEffect)

 public:
  // Coins each particle is worth.
  virtual int CoinValue() const { return 1; }
  // Makes the effect ready for new coins credited to game: switches its node on and sizes the
  // coins by coinScale times the emitter's authored start size.
  virtual void Setup(Game* game, float coinScale);
  int CoinsInFlight() const;

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

 protected:
  // One coin reached the counter: logged and credited to the game.
  virtual void OnCoinComplete(int value);

  Ref<Game> m_game;  // none until the first Setup
  Ref<ParticleEmitter> m_particleSystem;
  float m_startSize = 1.0f;
  int m_lastParticleCount = 0;  // live particles at the end of the previous frame, plus those added since

 private:
  Ref<UIManager> m_uiManager;
  std::vector<Particle> m_particles;  // working copy, sized for the whole pool at Awake
};

// The coins of pickups collected in the water: one coin per pickup.
class PickupAttractedCoinsEffect : public AttractedCoinsEffect {
  QW_COMPONENT(PickupAttractedCoinsEffect)

 public:
  // Launches one coin from where the effect is.
  void SpawnCoin();
};

}  // namespace qw

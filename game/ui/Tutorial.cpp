/*
 * Switches the spray on and off by the hand icon's animated scale, read anew each frame; if either
 * node or the emitter is missing, nothing is changed.
 */
#include "ui/Tutorial.h"

#include "core/Log.h"
#include "particles/ParticleEmitter.h"
#include "presentation/Extensions.h"

namespace qw {

void Tutorial::Awake() {
  m_hand = Extensions::FindIncludingInactive(&GetNode(), "HandIcon");
  m_boatSpray = Extensions::FindIncludingInactive(&GetNode(), "Spray");
  if (!m_hand || !m_boatSpray)
    Log::Error("Tutorial on \"", GetNode().Path(), "\": needs the nodes \"HandIcon\" and \"Spray\" below it");
}

void Tutorial::LateUpdate() {
  const Node* hand = m_hand.Get();
  Node* spray = m_boatSpray.Get();
  ParticleEmitter* emitter = spray ? spray->GetComponent<ParticleEmitter>() : nullptr;
  if (!hand || !emitter) return;
  // A scale of exactly 1 counts as not pressed, so the hand's resting scale must not fall below 1.
  emitter->RateOverTime = hand->LocalScale().x < 1.0f ? static_cast<float>(emitter->MaxParticles) : 0.0f;
}

}  // namespace qw

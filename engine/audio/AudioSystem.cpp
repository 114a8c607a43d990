/*
 * Shares out a backend's voices between one-shots and sources. Eight voices are created up front
 * for one-shots; sources borrow others, which go to a free list when returned and are lent again
 * before new ones are created. Each borrowing source stores its index in m_sources, and the list
 * and that index must change together. Voice numbers mean something only to the backend that
 * issued them, so a backend change drops them all.
 */
#include "audio/AudioSystem.h"

#include "audio/AudioSource.h"
#include "audio/NullAudioBackend.h"
#include "core/Log.h"

namespace qw {

AudioSystem::AudioSystem() : m_backend(std::make_unique<NullAudioBackend>()) {
  m_freeVoices.reserve(64);
  m_sources.reserve(64);
  MakeOneShotVoices();
}

// Sources may outlive the system; clearing their pointers keeps their later OnDestroy from calling
// GiveBack on it.
AudioSystem::~AudioSystem() {
  for (AudioSource* source : m_sources) {
    source->m_system = nullptr;
    source->m_voice = -1;
    source->m_slot = -1;
  }
}

AudioSystem& AudioSystem::Of(World& world) {
  if (AudioSystem* existing = world.GetService<AudioSystem>()) return *existing;
  AudioSystem& system = world.EnsureService<AudioSystem>();
  world.AddSystem(system);
  return system;
}

void AudioSystem::MakeOneShotVoices() {
  for (int& voice : m_oneShotVoices) voice = m_backend->CreateVoice();
  m_oneShotStarts.fill(0);
  // A fresh backend knows neither setting, so both are sent whenever the voices are remade.
  m_backend->SetMasterGain(m_masterVolume);
  m_backend->SetPaused(m_paused);
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_unique<NullAudioBackend>();
  // The voices held belong to the old backend; sources ask again when they next play.
  for (AudioSource* source : m_sources) {
    source->m_system = nullptr;
    source->m_voice = -1;
    source->m_slot = -1;
  }
  m_sources.clear();
  m_freeVoices.clear();
  m_outOfVoicesLogged = false;
  m_backend = std::move(backend);
  MakeOneShotVoices();
}

void AudioSystem::SetMasterVolume(float volume) {
  m_masterVolume = ClampVolume(volume);
  m_backend->SetMasterGain(m_masterVolume);
}

void AudioSystem::SetPaused(bool paused) {
  if (paused == m_paused) return;
  m_paused = paused;
  m_backend->SetPaused(paused);
}

void AudioSystem::PlayOneShot(const AudioClip& clip, float volume) {
  int pick = -1;
  for (int i = 0; i < OneShotVoices; ++i) {
    // A negative number marks a voice the backend could not create.
    if (m_oneShotVoices[i] < 0) continue;
    if (!m_backend->IsPlaying(m_oneShotVoices[i])) {
      pick = i;
      break;
    }
    // Reached only for busy voices, so pick holds the oldest of them until an idle one replaces
    // it. With starts 9, 10 and 3, the third is taken.
    if (pick < 0 || m_oneShotStarts[i] < m_oneShotStarts[pick]) pick = i;
  }
  if (pick < 0) return;  // a device without a single voice
  m_oneShotStarts[pick] = ++m_oneShotsPlayed;
  m_backend->Play(m_oneShotVoices[pick], clip, ClampVolume(volume), false);
}

bool AudioSystem::Lend(AudioSource& source) {
  int voice = -1;
  if (!m_freeVoices.empty()) {
    voice = m_freeVoices.back();
    m_freeVoices.pop_back();
  } else {
    voice = m_backend->CreateVoice();
  }
  if (voice < 0) {
    // One warning per backend; SetBackend rearms it.
    if (!m_outOfVoicesLogged)
      Log::Warning("audio: the device has no more voices; \"", source.GetNode().Path(), "\" and others stay silent");
    m_outOfVoicesLogged = true;
    return false;
  }
  source.m_system = this;
  source.m_voice = voice;
  source.m_slot = static_cast<int>(m_sources.size());
  m_sources.push_back(&source);
  return true;
}

void AudioSystem::GiveBack(AudioSource& source) {
  m_backend->Stop(source.m_voice);
  m_freeVoices.push_back(source.m_voice);
  auto slot = static_cast<std::size_t>(source.m_slot);
  // Removal in constant time by moving the last source into the gap: returning B from A, B, C puts
  // C in slot 1. If the source is itself last, it is copied onto itself, so its fields may be
  // reset only afterwards.
  m_sources[slot] = m_sources.back();
  m_sources[slot]->m_slot = source.m_slot;
  m_sources.pop_back();
  source.m_system = nullptr;
  source.m_voice = -1;
  source.m_slot = -1;
}

void AudioSystem::PreUpdate(World& world) {
  m_backend->Update(world.GetTime().UnscaledDeltaTime());
  for (AudioSource* source : m_sources) source->SyncVoice();
}

}  // namespace qw

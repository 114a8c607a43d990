/*
 * Drives one voice of the audio system from a component's lifecycle. Play borrows a voice on first
 * need and keeps it across restarts, while disabling or destroying the source returns it. m_system
 * is non-null exactly while a voice is held, so the other methods test it before touching the
 * backend. The last volume and loop sent are remembered, so that only changes reach the voice.
 */
#include "audio/AudioSource.h"

#include "audio/AudioSystem.h"
#include "core/Log.h"
#include "scene/ComponentRegistry.h"

namespace qw {

float ClampVolume(float volume) {
  // Written as a negated comparison so that NaN, which fails every comparison, also ends up here.
  if (!(volume > 0.0f)) return 0.0f;
  return volume < 1.0f ? volume : 1.0f;
}

void AudioSource::Awake() { Volume = ClampVolume(Volume); }

void AudioSource::OnEnable() {
  // Must be set before Play is called below, or Play would only postpone itself again.
  m_enabledSeen = true;
  const bool play = PlayOnAwake || m_playWhenEnabled;
  m_playWhenEnabled = false;
  if (play) Play();
}

void AudioSource::OnDisable() {
  m_enabledSeen = false;
  m_playWhenEnabled = false;
  if (m_system) m_system->GiveBack(*this);
}

// After OnDisable has returned the voice, m_system is null and this does nothing.
void AudioSource::OnDestroy() {
  if (m_system) m_system->GiveBack(*this);
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Log::Warning("AudioSource on \"", GetNode().Path(), "\" is not active; nothing plays");
    return;
  }
  if (!Clip) {
    Stop();
    return;
  }
  // Asked from a creation hook, before this source's enable hook: it starts with that hook, so a
  // node put away before then never holds a playing voice (its disable hook would not run).
  if (!m_enabledSeen) {
    m_playWhenEnabled = true;
    return;
  }
  // Lend sets m_system and m_voice on success. A failed Lend leaves both unset, so a later Play
  // asks again.
  if (!m_system && !AudioSystem::Of(GetWorld()).Lend(*this)) return;
  Volume = ClampVolume(Volume);
  m_voiceVolume = Volume;
  m_voiceLoop = Loop;
  m_system->Backend().Play(m_voice, *Clip, Volume, Loop);
}

void AudioSource::Stop() {
  m_playWhenEnabled = false;
  if (m_system) m_system->Backend().Stop(m_voice);
}

bool AudioSource::IsPlaying() const { return m_system && m_system->Backend().IsPlaying(m_voice); }

void AudioSource::PlayOneShot(const AudioClip& clip, float volumeScale) {
  if (!GetNode().IsLive()) return;
  // Only the product is limited, by the system: Volume 0.5 with a scale of 3 gives 1.5 and plays
  // at 1.
  AudioSystem::Of(GetWorld()).PlayOneShot(clip, ClampVolume(Volume) * volumeScale);
}

void AudioSource::SetVolume(float volume) {
  Volume = ClampVolume(volume);
  SyncVoice();
}

void AudioSource::SetLoop(bool loop) {
  Loop = loop;
  SyncVoice();
}

void AudioSource::SetClip(AssetRef<AudioClip> clip) {
  // Also cancels a Play still waiting for OnEnable.
  Stop();
  Clip = std::move(clip);
}

void AudioSource::SyncVoice() {
  if (!m_system) return;
  // A directly written 1.5 differs from the stored 1, is clamped to 1 and then matches on the next
  // frame. NaN differs from everything, so it too is caught and becomes 0.
  if (Volume != m_voiceVolume) {
    Volume = ClampVolume(Volume);
    m_voiceVolume = Volume;
    m_system->Backend().SetGain(m_voice, Volume);
  }
  if (Loop != m_voiceLoop) {
    m_voiceLoop = Loop;
    m_system->Backend().SetLoop(m_voice, Loop);
  }
}

void RegisterAudioComponents(ComponentRegistry& registry) { registry.Register<AudioSource>(); }

}  // namespace qw

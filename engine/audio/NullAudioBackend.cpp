/*
 * Simulates playback by advancing a position per voice. Play fills in a voice's state, and Update
 * moves it forward and ends or wraps it, so IsPlaying changes as time is fed in.
 */
#include "audio/NullAudioBackend.h"

#include <cmath>

#include "audio/AudioClip.h"

namespace qw {

NullAudioBackend::NullAudioBackend() { m_voices.reserve(64); }

int NullAudioBackend::CreateVoice() {
  // Voices are never removed, so a number stays valid; growth may move them, so a pointer from
  // Find must not be kept across this call.
  m_voices.emplace_back();
  return static_cast<int>(m_voices.size()) - 1;
}

NullAudioBackend::Voice* NullAudioBackend::Find(int voice) {
  if (voice < 0 || voice >= VoiceCount()) return nullptr;
  return &m_voices[static_cast<std::size_t>(voice)];
}

void NullAudioBackend::Play(int voice, const AudioClip& clip, float gain, bool loop) {
  Voice* v = Find(voice);
  // An empty clip is stored as not playing, which also keeps Update from wrapping by a length of
  // zero.
  if (!v) return;
  *v = Voice{&clip, clip.Length(), 0.0, gain, loop, clip.FrameCount() > 0};
}

void NullAudioBackend::Stop(int voice) {
  if (Voice* v = Find(voice)) {
    v->playing = false;
    v->position = 0;
  }
}

void NullAudioBackend::SetGain(int voice, float gain) {
  if (Voice* v = Find(voice)) v->gain = gain;
}

void NullAudioBackend::SetLoop(int voice, bool loop) {
  if (Voice* v = Find(voice)) v->loop = loop;
}

bool NullAudioBackend::IsPlaying(int voice) const {
  return voice >= 0 && voice < VoiceCount() && m_voices[static_cast<std::size_t>(voice)].playing;
}

void NullAudioBackend::Update(float realSeconds) {
  if (m_paused || !(realSeconds > 0.0f)) return;
  for (Voice& v : m_voices) {
    if (!v.playing) continue;
    v.position += realSeconds;
    if (v.position < v.length) continue;
    if (v.loop) {
      // Handles a step longer than the clip: position 6.5 in a 2-second clip becomes 0.5.
      v.position = std::fmod(v.position, v.length);
    } else {
      v.playing = false;
      v.position = 0;
    }
  }
}

}  // namespace qw

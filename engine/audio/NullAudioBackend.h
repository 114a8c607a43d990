#pragma once
// A backend without a device (headless runs, machines with no sound card, tests): it keeps every
// voice's state as a device would, timing each clip by its length on the real frame time it is
// given, and plays nothing.

#include <cstdint>
#include <vector>

#include "audio/AudioBackend.h"

namespace qw {

class NullAudioBackend final : public AudioBackend {
 public:
  struct Voice {
    const AudioClip* clip = nullptr;  // the last clip played, for inspection only (never read here)
    double length = 0;                // seconds
    double position = 0;              // seconds into the clip
    float gain = 1;
    bool loop = false;
    bool playing = false;
  };

  NullAudioBackend();

  std::string Describe() const override { return "silent"; }
  int CreateVoice() override;
  void Play(int voice, const AudioClip& clip, float gain, bool loop) override;
  void Stop(int voice) override;
  void SetGain(int voice, float gain) override;
  void SetLoop(int voice, bool loop) override;
  bool IsPlaying(int voice) const override;
  void SetMasterGain(float gain) override { m_masterGain = gain; }
  void SetPaused(bool paused) override { m_paused = paused; }
  void Update(float realSeconds) override;

  // ---- inspection (tests, tools) ----
  int VoiceCount() const { return static_cast<int>(m_voices.size()); }
  const Voice& GetVoice(int voice) const { return m_voices[static_cast<std::size_t>(voice)]; }
  float MasterGain() const { return m_masterGain; }
  bool Paused() const { return m_paused; }

 private:
  Voice* Find(int voice);

  std::vector<Voice> m_voices;
  float m_masterGain = 1;
  bool m_paused = false;
};

}  // namespace qw

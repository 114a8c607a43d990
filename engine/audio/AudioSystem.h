#pragma once
// The sound of one world: the backend (the app sets the device's; until then, and in tests, a
// silent NullAudioBackend), the master volume (the listener's gain), app pause, a small pool of
// shared voices for one-shots, and the voices lent to AudioSource components.
//
// Reached through the world: AudioSystem::Of(world) makes it on first use, owned by the world and
// taking part in its frames. Each frame (PreUpdate) the backend is given the frame's real time and
// sources that had their Volume or Loop written directly pass the new values on; nothing is
// allocated.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AudioBackend.h"
#include "scene/World.h"

namespace qw {

class AudioClip;
class AudioSource;

class AudioSystem : public WorldSystem {
 public:
  // One-shots playing at once; a new one beyond them takes the voice of the oldest.
  static constexpr int OneShotVoices = 8;

  AudioSystem();
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem& Of(World& world);

  // Replaces the backend (the app's device, once at start-up). Sounds on the old one end; the master
  // volume and pause carry over.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& Backend() const { return *m_backend; }

  // 0..1 (clamped), over every sound.
  void SetMasterVolume(float volume);
  float MasterVolume() const { return m_masterVolume; }

  // The app went to the background (true) or came back: every sound holds, then goes on.
  void SetPaused(bool paused);
  bool Paused() const { return m_paused; }

  // Plays clip once on a shared voice: a free one, else the one started longest ago. volume is
  // clamped to 0..1.
  void PlayOneShot(const AudioClip& clip, float volume);

  void PreUpdate(World& world) override;

 private:
  friend class AudioSource;

  // Lends source a voice of its own until it gives it back; false (logged once) when there is none.
  bool Lend(AudioSource& source);
  void GiveBack(AudioSource& source);
  void MakeOneShotVoices();

  std::unique_ptr<AudioBackend> m_backend;
  float m_masterVolume = 1;
  bool m_paused = false;
  std::array<int, OneShotVoices> m_oneShotVoices{};
  std::array<std::uint64_t, OneShotVoices> m_oneShotStarts{};  // when each last started, in one-shots played
  std::uint64_t m_oneShotsPlayed = 0;
  std::vector<int> m_freeVoices;        // given back by sources, reused before making new ones
  std::vector<AudioSource*> m_sources;  // those holding a voice
  bool m_outOfVoicesLogged = false;
};

}  // namespace qw

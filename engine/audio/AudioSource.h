#pragma once
// Plays a clip at the listener (sounds have no position). The designer values are read when the
// clip starts; Volume and Loop may also change while it plays, through SetVolume / SetLoop at once,
// or written directly by the next frame. Volume is clamped to 0..1 when set, when loaded and when
// passed on.
//
// A source holds a voice of its own from its first Play until it is disabled, so a playing source
// that is disabled or destroyed stops. One-shots are different: they play on the audio system's
// shared voices, mixed over each other and over the source's own clip, and always play out.
//
// Timing is the device's, in real time: a slowed or stopped game (time scale) does not slow sounds.

#include "audio/AudioClip.h"
#include "scene/AssetRef.h"
#include "scene/Component.h"

namespace qw {

class AudioSystem;
class ComponentRegistry;

class AudioSource : public Component {
  QW_COMPONENT(AudioSource)

 public:
  AssetRef<AudioClip> Clip;
  bool Loop = false;
  float Volume = 1;  // 0..1
  // Plays the clip each time the source is enabled (so a pooled copy plays as it comes out).
  bool PlayOnAwake = false;

  void VisitFields(FieldVisitor& v) override {
    v("Clip", Clip);
    v("Loop", Loop);
    v("Volume", Volume);
    v("PlayOnAwake", PlayOnAwake);
  }

  // From the beginning, restarting a clip that is playing; only while active and enabled. Asked from
  // a creation hook (before this source is enabled), it starts when the source is enabled.
  void Play();
  void Stop();
  // The source's own clip (not its one-shots): false again once a clip that does not loop has ended.
  bool IsPlaying() const;
  // clip once at Volume x volumeScale on a shared voice; needs only a live node.
  void PlayOneShot(const AudioClip& clip, float volumeScale = 1);

  void SetVolume(float volume);
  void SetLoop(bool loop);
  // Stops the clip that is playing; the next Play plays the new one.
  void SetClip(AssetRef<AudioClip> clip);
  // A clip made in code, which must outlive its use here.
  void SetClip(AudioClip* clip) { SetClip(AssetRef<AudioClip>({}, clip)); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  // Passes directly written values on to the voice (the audio system, each frame).
  void SyncVoice();

  AudioSystem* m_system = nullptr;  // while a voice is held
  int m_voice = -1;
  int m_slot = -1;  // index in the system's list of sources holding a voice
  float m_voiceVolume = 1;
  bool m_voiceLoop = false;
  bool m_enabledSeen = false;      // OnEnable came and OnDisable has not
  bool m_playWhenEnabled = false;  // Play was asked before OnEnable
};

// 0..1; NaN counts as 0.
float ClampVolume(float volume);

// The audio components, for templates.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace qw

#pragma once
// What the audio system needs from a sound device. A voice plays one clip at a time, at the
// listener (the game's sounds have no position: it is a phone game with a chase camera). Voices are
// small handles the backend gives out; the audio system keeps and reuses them, and they all go with
// the backend. Nothing here blocks or starts a thread.

#include <string>

namespace qw {

class AudioClip;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // For the start-up line ("OpenAL Soft", "silent").
  virtual std::string Describe() const = 0;

  // A new voice, or -1 when the device has no more.
  virtual int CreateVoice() = 0;
  // Plays clip from its beginning, restarting the voice if it is busy. While paused the voice waits
  // at the start. The backend keeps its own copy of the samples: the clip need not outlive the call.
  virtual void Play(int voice, const AudioClip& clip, float gain, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetGain(int voice, float gain) = 0;
  virtual void SetLoop(int voice, bool loop) = 0;
  // From Play until Stop, or until a clip that does not loop has played out. Paused voices count.
  virtual bool IsPlaying(int voice) const = 0;

  // The listener's gain, applied over every voice's own.
  virtual void SetMasterGain(float gain) = 0;
  // Holds every voice where it is (the app went to the background), or lets them go on.
  virtual void SetPaused(bool paused) = 0;

  // Once a frame with the frame's real time: a device plays in real time, whatever the game's time
  // scale, so a backend that keeps time itself does too.
  virtual void Update(float realSeconds) = 0;
};

}  // namespace qw
